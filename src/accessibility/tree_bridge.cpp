/*
 * Turns a form into the two halves of a snapshot and hands them to the tree. ContentOf gathers
 * what stays fixed at one resolution, ViewOf what moves or comes and goes. Shown has to come
 * first, since it builds the content and opens the tree; Changed does nothing until then, and
 * afterwards publishes where the view differs from the last one told. Clicks travel the other way,
 * from the tree to the platform as posted input events.
 */
#include "accessibility/tree_bridge.h"

#include <cmath>

namespace accessibility {

namespace {

const forms::PictureBox* ContentBox(const forms::Form& form) {
  return form.PictureBoxes().empty() ? nullptr : form.PictureBoxes().front();
}

}  // namespace

std::shared_ptr<const Content> ContentOf(const forms::Form& form, const std::string& application) {
  auto content = std::make_shared<Content>();
  content->application = application;
  content->window = form.Layout().caption.empty() ? application : form.Layout().caption;
  content->list = application;
  content->description =
      "P or Pause pauses the credits and starts them again; Up and Down move them a line, Page Up and "
      "Page Down a window, Home to the first line and End to the last; the mouse wheel moves them too. Plus "
      "and minus double and halve the speed, and 0 brings it back; F11 fills the screen.";
  // The form measures from inside its frame and nodes from the window's corner, so the frame is
  // added to each position: a picture 100 wide in a frame of 3 gives a window 106 wide whose
  // client area starts at 3.
  const int frame = form.Layout().frame;
  const int width = form.Picture().Width(), height = form.Picture().Height();
  content->window_box = Box{0, 0, width + 2 * frame, height + 2 * frame};
  content->client = Box{frame, frame, width, height};
  for (const forms::CommandButton* button : form.Buttons()) {
    const image::Rect& r = button->Bounds();
    content->buttons.push_back({ReadAloud(button->Caption()), Box{frame + r.left, frame + r.top, r.width, r.height}});
  }
  if (const forms::PictureBox* box = ContentBox(form)) {
    content->content_width = box->Picture().Width();
    std::shared_ptr<const forms::PrintedTexts> reading = form.ReadingTexts();
    content->TakeTexts(reading != nullptr ? std::move(reading) : box->Texts());
  } else {
    content->TakeTexts(std::make_shared<forms::PrintedTexts>());
  }
  return content;
}

View ViewOf(const forms::Form& form, std::optional<forms::Point> window_origin) {
  View view;
  const int frame = form.Layout().frame;
  const int width = form.Picture().Width();
  const forms::Surface::CopiedIn& copy = form.LastCopiedIn();
  const forms::PictureBox* box = ContentBox(form);
  // Without a copy from this box the defaults stay: shown_top equals shown_bottom, so no line
  // shows.
  if (box != nullptr && copy.source == box && !copy.to.Empty()) {
    // With a frame of 3, a copy to row 10 from source row 200 gives 3 + 10 - 200 = -187, which
    // puts content row 200 at window row 13.
    view.content_top = double(frame) + copy.to.top - copy.source_top;
    view.content_left = frame + copy.to.left - copy.source_left;
    view.shown_top = frame + copy.to.top;
    view.shown_bottom = frame + copy.to.Bottom();
  }
  for (const forms::PrintedText& text : form.Texts()->texts) {
    std::string name = ReadAloud(text.text);
    if (name.empty()) continue;
    // Rounded outwards so that the box covers the whole text: 10.2 to 20.1 becomes 10 to 21.
    const int top = int(std::floor(text.top)), bottom = int(std::ceil(text.bottom));
    view.labels.push_back({std::move(name), Box{frame, frame + top, width, bottom - top}});
  }
  for (const forms::CommandButton* button : form.Buttons()) view.buttons_shown.push_back(button->Visible());
  if (window_origin) {
    view.screen_x = window_origin->x;
    view.screen_y = window_origin->y;
  }
  return view;
}

TreeBridge::TreeBridge(std::string application, std::function<bool()> listening, Opener open)
    : application_(std::move(application)), ask_(std::move(listening)), open_(std::move(open)) {}

TreeBridge::~TreeBridge() = default;

bool TreeBridge::Listening() {
  std::call_once(asked_, [this] { listening_ = ask_ && ask_(); });
  return listening_;
}

void TreeBridge::Shown(const forms::Form& form, forms::Platform& platform) {
  if (!Listening()) return;
  // Built anew (another resolution): the same lines in new places, told as any change is.
  content_ = ContentOf(form, application_);
  // Forgetting the last view makes Changed publish the new content even where the view is equal.
  published_.reset();
  if (tree_ != nullptr) return Changed(form);
  platform_ = &platform;
  // Made before the tree, which is given a reference to it, and declared before it too, so it is
  // destroyed after it.
  clicks_ = std::make_unique<Clicks>(platform);
  View view = ViewOf(form, platform_->WindowOrigin());
  tree_ = open_(Snapshot(content_, view), *clicks_, platform);
  published_ = std::move(view);
}

void TreeBridge::Changed(const forms::Form& form) {
  if (tree_ == nullptr) return;
  View view = ViewOf(form, platform_->WindowOrigin());
  if (published_ && *published_ == view) return;
  tree_->Publish(Snapshot(content_, view));
  published_ = std::move(view);
}

void TreeBridge::Clicks::Click(std::size_t button) {
  forms::InputEvent click;
  click.kind = forms::InputKind::kClick;
  click.control = int(button);
  platform_.PostFromElsewhere(click);
}

}  // namespace accessibility

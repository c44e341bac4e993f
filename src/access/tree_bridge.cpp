/*
 * Turns a form into the plain values a screen reader's tree is built from, and sends them on when
 * they change. ContentOf gathers what stays fixed and ViewOf what moves, both shifted by the frame
 * so that positions count from the window's corner. Shown opens the tree, or renews the one it
 * has, then goes through Changed, which publishes a view only if it differs from the last. Until
 * Shown has opened a tree, Changed does nothing.
 */
#include "access/tree_bridge.h"

#include <cmath>

namespace accessibility {

// Works byte by byte: in UTF-8 0xC2 is only ever a lead byte, so the C1 test cannot match inside
// another character.
std::string ReadAloud(std::string_view text) {
  std::string spoken;
  spoken.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    const auto byte = static_cast<unsigned char>(text[i]);
    if (byte == '\t') {
      spoken += ' ';
    } else if (byte < 0x20 || byte == 0x7F) {
      // C0 controls and DEL are drawn as nothing.
    } else if (byte == 0xC2 && i + 1 < text.size() && static_cast<unsigned char>(text[i + 1]) >= 0x80 &&
               static_cast<unsigned char>(text[i + 1]) <= 0x9F) {
      ++i;  // a C1 control, U+0080 to U+009F
    } else {
      spoken += char(byte);
    }
  }
  const std::size_t first = spoken.find_first_not_of(' ');
  if (first == std::string::npos) return {};
  return spoken.substr(first, spoken.find_last_not_of(' ') - first + 1);
}

namespace {

const platform::PictureBox* ContentBox(const platform::Form& form) {
  return form.PictureBoxes().empty() ? nullptr : form.PictureBoxes().front();
}

}  // namespace

Content ContentOf(const platform::Form& form, const std::string& application) {
  Content content;
  content.application = application;
  content.window = form.Layout().caption.empty() ? application : form.Layout().caption;
  content.list = application;
  content.description =
      "P or Pause pauses the credits and starts them again; Up and Down move them a line, Page Up and "
      "Page Down a window, Home to the first line and End to the last; the mouse wheel moves them too. Plus "
      "and minus double and halve the speed, and 0 brings it back; F11 fills the screen.";
  const int frame = form.Layout().frame;
  const int width = form.Picture().Width(), height = form.Picture().Height();
  content.window_box = Box{0, 0, width + 2 * frame, height + 2 * frame};
  content.client = Box{frame, frame, width, height};
  for (const platform::CommandButton* button : form.Buttons()) {
    const platform::Rect& r = button->Bounds();
    // Buttons with blank captions stay in, unlike blank lines, so a position here equals the one
    // in form.Buttons().
    content.buttons.push_back(
        Button{ReadAloud(button->Caption()), Box{frame + r.left, frame + r.top, r.width, r.height}});
  }
  if (const platform::PictureBox* box = ContentBox(form)) {
    content.content_width = box->Picture().Width();
    for (const platform::PrintedText& text : box->Texts()) {
      std::string name = ReadAloud(text.text);
      if (!name.empty()) content.lines.push_back(Line{std::move(name), text.top, text.bottom});
    }
  }
  return content;
}

View ViewOf(const platform::Form& form, std::optional<platform::Point> window_origin) {
  View view;
  const int frame = form.Layout().frame;
  const int width = form.Picture().Width();
  const platform::Image::CopiedIn& copy = form.Picture().LastCopiedIn();
  const platform::PictureBox* box = ContentBox(form);
  // Without a copy from the content box the view keeps its defaults, whose equal shown rows mean
  // that no line shows.
  if (box != nullptr && copy.source == &box->Picture() && !copy.to.Empty()) {
    // With a frame of 4, a copy from content row 100 to row 10 gives 4 + 10 - 100 = -86, so
    // content row 100 lands on window row 14, which is shown_top.
    view.content_top = double(frame) + copy.to.top - copy.source_top;
    view.content_left = frame + copy.to.left - copy.source_left;
    view.shown_top = frame + copy.to.top;
    view.shown_bottom = frame + copy.to.Bottom();
  }
  for (const platform::PrintedText& text : form.Texts()) {
    std::string name = ReadAloud(text.text);
    if (name.empty()) continue;
    // Rounded outwards to cover part rows: 10.4 to 20.2 becomes 10 to 21.
    const int top = int(std::floor(text.top)), bottom = int(std::ceil(text.bottom));
    view.labels.push_back(Label{std::move(name), Box{frame, frame + top, width, bottom - top}});
  }
  if (window_origin) {
    view.screen_x = window_origin->x;
    view.screen_y = window_origin->y;
  }
  return view;
}

TreeBridge::TreeBridge(std::string application, std::function<bool()> listening, Opener open)
    : application_(std::move(application)), ask_(std::move(listening)), open_(std::move(open)) {}

// tree_ is declared after clicks_, so it is destroyed first, while the host it was given still
// exists.
TreeBridge::~TreeBridge() = default;

bool TreeBridge::Listening() {
  std::call_once(asked_, [this] { listening_ = ask_ && ask_(); });
  return listening_;
}

void TreeBridge::Shown(const platform::Form& form, platform::Platform& platform) {
  if (!Listening()) return;
  if (tree_ != nullptr) {
    tree_->Renew(ContentOf(form, application_));
    // The renewed tree needs a view even if it equals the last one sent, which Changed would
    // otherwise skip.
    published_.reset();
    return Changed(form);
  }
  platform_ = &platform;
  // The host must exist before open_ is handed a reference to it. If open_ returns null, the next
  // Shown tries again.
  clicks_ = std::make_unique<Clicks>(platform);
  tree_ = open_(ContentOf(form, application_), *clicks_, platform);
  Changed(form);
}

void TreeBridge::Changed(const platform::Form& form) {
  if (tree_ == nullptr) return;
  View view = ViewOf(form, platform_->WindowOrigin());
  if (published_ && *published_ == view) return;
  tree_->Publish(view);
  published_ = std::move(view);
}

// Only posts an event, since a tree calls this from its own thread.
void TreeBridge::Clicks::Click(int index) {
  platform::InputEvent click;
  click.kind = platform::InputKind::kClick;
  click.control = index;
  platform_.PostFromElsewhere(click);
}

}  // namespace accessibility

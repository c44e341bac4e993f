#include "backends/wayland/wayland_device.h"

#include <sys/mman.h>
#include <unistd.h>
#include <wayland-client.h>

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <string>
#include <utility>

#include "base/failure.h"
#include "viewporter-client-protocol.h"

namespace backends {

struct WaylandDevice::Wayland {
  wl_display* display = nullptr;
  wl_event_queue* queue = nullptr;
  wl_display* wrapper = nullptr;  // the display's proxy on our queue
  wl_registry* registry = nullptr;
  wl_compositor* compositor = nullptr;
  wl_subcompositor* subcompositor = nullptr;
  wl_shm* shm = nullptr;
  wp_viewporter* viewporter = nullptr;
  bool hide_viewporter = false;
  wl_surface* window = nullptr;  // SDL's
  struct Piece {
    wl_surface* surface = nullptr;
    wl_subsurface* subsurface = nullptr;
    wp_viewport* viewport = nullptr;
  };
  std::vector<Piece> pieces;
  struct View {
    wl_buffer* buffer = nullptr;
    bool held = false;  // attached, and not yet let go by the compositor
  };
  // A slice's shared memory, in a pool of its own. A view of the window is a wl_buffer at a row
  // of it: a move is a view a row on, as a terminal scrolls. The views are made as they are
  // first needed and kept: a slice made anew in the same memory is read the same way.
  struct Slice {
    int fd = -1;
    void* memory = nullptr;
    std::size_t bytes = 0;
    wl_shm_pool* pool = nullptr;
    std::vector<View> views;  // by the rows of the slice above the window's top

    // Whether the compositor may still read it.
    bool InUse() const {
      return std::any_of(views.begin(), views.end(), [](const View& view) { return view.held; });
    }
    ~Slice() {
      for (const View& view : views) {
        if (view.buffer != nullptr) wl_buffer_destroy(view.buffer);
      }
      if (pool != nullptr) wl_shm_pool_destroy(pool);
      if (memory != nullptr) munmap(memory, bytes);
      if (fd >= 0) close(fd);
    }
  };
  std::unique_ptr<Slice> slices[2];
  // Slices the compositor still held when their slot was wanted for the next: freed once it
  // lets go of them.
  std::vector<std::unique_ptr<Slice>> retired;
  wl_callback* frame = nullptr;  // asked for with a commit; done when the repaint begins
  bool frame_came = false;
  // What the device did with its memory, said at its end where CREDITS_WAYLAND_STATS is set:
  // slices written, slices made anew because the compositor held the old, and writes into
  // memory the compositor held (none, ever).
  std::uint64_t slices_written = 0, slices_renewed = 0, written_while_held = 0;

  // Memory for a slice of `bytes`, and its pool; none where the system will not give it.
  std::unique_ptr<Slice> NewSlice(std::size_t bytes, std::size_t views) const {
    auto slice = std::make_unique<Slice>();
    slice->bytes = bytes;
    slice->fd = memfd_create("credits-canvas", MFD_CLOEXEC);
    if (slice->fd < 0 || ftruncate(slice->fd, off_t(bytes)) != 0) return nullptr;
    slice->memory = mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_SHARED, slice->fd, 0);
    if (slice->memory == MAP_FAILED) {
      slice->memory = nullptr;
      return nullptr;
    }
    slice->pool = wl_shm_create_pool(shm, slice->fd, std::int32_t(bytes));
    slice->views.resize(views);
    return slice;
  }

  ~Wayland() {
    if (std::getenv("CREDITS_WAYLAND_STATS") != nullptr) {
      std::cerr << "wayland device: " << slices_written << " slices written, " << slices_renewed
                << " made anew while the compositor held them, " << written_while_held << " written while it held them"
                << std::endl;
    }
    // Before the queue their proxies are on.
    for (auto& slice : slices) slice.reset();
    retired.clear();
    if (frame != nullptr) wl_callback_destroy(frame);
    for (Piece& piece : pieces) {
      if (piece.viewport != nullptr) wp_viewport_destroy(piece.viewport);
      if (piece.subsurface != nullptr) wl_subsurface_destroy(piece.subsurface);
      if (piece.surface != nullptr) wl_surface_destroy(piece.surface);
    }
    if (viewporter != nullptr) wp_viewporter_destroy(viewporter);
    if (shm != nullptr) wl_shm_destroy(shm);
    if (subcompositor != nullptr) wl_subcompositor_destroy(subcompositor);
    if (compositor != nullptr) wl_compositor_destroy(compositor);
    if (registry != nullptr) wl_registry_destroy(registry);
    if (wrapper != nullptr) wl_proxy_wrapper_destroy(wrapper);
    if (display != nullptr) wl_display_flush(display);
    if (queue != nullptr) wl_event_queue_destroy(queue);
  }
};

namespace {

void Global(void* data, wl_registry* registry, std::uint32_t name, const char* interface, std::uint32_t version) {
  auto* wl = static_cast<WaylandDevice::Wayland*>(data);
  const std::string which = interface;
  if (which == wl_compositor_interface.name) {
    // Version 4 has damage in the buffer's own pixels.
    if (version < 4) return;
    wl->compositor = static_cast<wl_compositor*>(wl_registry_bind(registry, name, &wl_compositor_interface, 4));
  } else if (which == wl_subcompositor_interface.name) {
    wl->subcompositor =
        static_cast<wl_subcompositor*>(wl_registry_bind(registry, name, &wl_subcompositor_interface, 1));
  } else if (which == wl_shm_interface.name) {
    wl->shm = static_cast<wl_shm*>(wl_registry_bind(registry, name, &wl_shm_interface, 1));
  } else if (which == wp_viewporter_interface.name && !wl->hide_viewporter) {
    wl->viewporter = static_cast<wp_viewporter*>(wl_registry_bind(registry, name, &wp_viewporter_interface, 1));
  }
}
void GlobalRemoved(void*, wl_registry*, std::uint32_t) {}
const wl_registry_listener kRegistry = {Global, GlobalRemoved};

void Released(void* data, wl_buffer*) { static_cast<WaylandDevice::Wayland::View*>(data)->held = false; }
const wl_buffer_listener kBuffer = {Released};

void FrameDone(void* data, wl_callback* callback, std::uint32_t) {
  auto* wl = static_cast<WaylandDevice::Wayland*>(data);
  wl_callback_destroy(callback);
  wl->frame = nullptr;
  wl->frame_came = true;
}
const wl_callback_listener kFrame = {FrameDone};

// The client area but the buttons' rectangles: the part above them, and what lies left and
// right of them below that. One button at most (more would take more pieces than it saves).
std::vector<image::Rect> PiecesAround(const forms::Form& form) {
  const int width = form.Picture().Width(), height = form.Picture().Height();
  if (form.Buttons().empty()) return {image::Rect{0, 0, width, height}};
  if (form.Buttons().size() > 1) return {};
  const image::Rect button = form.Buttons().front()->Bounds().ClippedTo(width, height);
  std::vector<image::Rect> pieces;
  const image::Rect above{0, 0, width, button.top},
      left = image::Rect::FromEdges(0, button.top, button.left, height),
      right = image::Rect::FromEdges(button.Right(), button.top, width, height);
  for (const image::Rect& piece : {above, left, right}) {
    if (!piece.Empty()) pieces.push_back(piece);
  }
  return pieces;
}

}  // namespace

std::unique_ptr<WaylandDevice> WaylandDevice::Make(wl_display* display, wl_surface* window, forms::Form& form,
                                                   int scale, forms::Presenter& window_surface) {
  static bool said = false;
  auto say = [](const std::string& why) {
    if (!said) std::cerr << "credits: " << why << "; the window is drawn through SDL's renderer" << std::endl;
    said = true;
    return nullptr;
  };
  auto wl = std::make_unique<Wayland>();
  wl->display = display;
  wl->window = window;
  const char* hide = std::getenv("CREDITS_WAYLAND_VIEWPORTER");
  wl->hide_viewporter = hide != nullptr && std::strcmp(hide, "0") == 0;
  wl->queue = wl_display_create_queue(display);
  wl->wrapper = static_cast<wl_display*>(wl_proxy_create_wrapper(display));
  if (wl->queue == nullptr || wl->wrapper == nullptr) return say("cannot make a Wayland event queue");
  wl_proxy_set_queue(reinterpret_cast<wl_proxy*>(wl->wrapper), wl->queue);
  wl->registry = wl_display_get_registry(wl->wrapper);
  wl_registry_add_listener(wl->registry, &kRegistry, wl.get());
  if (wl_display_roundtrip_queue(display, wl->queue) < 0) return say("the compositor does not answer");
  if (wl->compositor == nullptr || wl->shm == nullptr) return say("the compositor has no wl_compositor or wl_shm");
  if (wl->subcompositor == nullptr) return say("the compositor has no wl_subcompositor");
  if (wl->viewporter == nullptr) return say("the compositor has no wp_viewporter");
  auto device = std::unique_ptr<WaylandDevice>(new WaylandDevice(std::move(wl), form, scale, window_surface));
  if (!device->MakePieces()) return say("the window's buttons leave too many pieces of its client area");
  form.WritablePicture().SetRetainedImage(device.get());
  return device;
}

int WaylandDevice::Connection() const { return wl_display_get_fd(wl_->display); }

WaylandDevice::WaylandDevice(std::unique_ptr<Wayland> wayland, forms::Form& form, int scale,
                             forms::Presenter& window_surface)
    : wl_(std::move(wayland)),
      form_(form),
      window_surface_(window_surface),
      scale_(std::max(scale, 1)),
      width_(form.Picture().Width()),
      height_(form.Picture().Height()) {}

WaylandDevice::~WaylandDevice() = default;

bool WaylandDevice::MakePieces() {
  pieces_ = PiecesAround(form_);
  if (pieces_.empty()) return false;
  const int frame = form_.Layout().frame;
  for (const image::Rect& piece : pieces_) {
    Wayland::Piece made;
    made.surface = wl_compositor_create_surface(wl_->compositor);
    made.subsurface = wl_subcompositor_get_subsurface(wl_->subcompositor, made.surface, wl_->window);
    made.viewport = wp_viewporter_get_viewport(wl_->viewporter, made.surface);
    // In the compositor's units, which the window's surface counts in.
    wl_subsurface_set_position(made.subsurface, (frame + piece.left) / scale_, (frame + piece.top) / scale_);
    wl_subsurface_set_desync(made.subsurface);
    wp_viewport_set_destination(made.viewport, std::max(piece.width / scale_, 1), std::max(piece.height / scale_, 1));
    // Each view of the window is a buffer of its size: a piece shows its own part of it.
    wp_viewport_set_source(made.viewport, wl_fixed_from_int(piece.left), wl_fixed_from_int(piece.top),
                           wl_fixed_from_int(piece.width), wl_fixed_from_int(piece.height));
    // Its input goes to the window below: the button, the clicks and the wheel are SDL's.
    wl_region* none = wl_compositor_create_region(wl_->compositor);
    wl_surface_set_input_region(made.surface, none);
    wl_region_destroy(none);
    wl_->pieces.push_back(made);
  }
  // Two slices, each the window's width and its height and the spare rows below.
  for (auto& slice : wl_->slices) {
    slice = wl_->NewSlice(SliceBytes(), std::size_t(kSpareRows) + 1);
    if (slice == nullptr) return false;
  }
  // A subsurface's place is the parent's state: it holds from the parent's next commit, which
  // SDL makes only when it draws the window, perhaps never again.
  wl_surface_commit(wl_->window);
  wl_display_flush(wl_->display);
  return true;
}

// Columns [from, to) of row `row` of the window's picture with the canvas at `offset_y`, into
// `out`: the canvas where the copy reached, the background elsewhere.
void WaylandDevice::PictureRow(std::int64_t offset_y, const image::Rect& reached, int row, int from, int to,
                               image::Pixel* out) const {
  const image::Pixel background = form_.Picture().Background();
  const std::int64_t canvas_row = row - offset_y;
  if (canvas_ == nullptr || canvas_row < 0 || canvas_row >= canvas_->Height() || row < reached.top ||
      row >= reached.Bottom()) {
    std::fill(out, out + (to - from), background);
    return;
  }
  // The columns the canvas covers: the copy's reach, within the canvas.
  const int left = int(std::clamp<std::int64_t>(std::max<std::int64_t>(reached.left, offset_x_), from, to));
  const int right =
      int(std::clamp<std::int64_t>(std::min<std::int64_t>(reached.Right(), offset_x_ + canvas_->Width()), left, to));
  const image::Pixel* source = canvas_->Row(int(canvas_row)) + (left - offset_x_);
  std::fill(out, out + (left - from), background);
  std::copy(source, source + (right - left), out + (left - from));
  std::fill(out + (right - from), out + (to - from), background);
}

// A slice for the canvas at `offset_y`: the window's rows as that offset shows them, and the
// spare rows below, which the next ticks bring up.
std::size_t WaylandDevice::SliceBytes() const {
  return std::size_t(width_) * std::size_t(height_ + kSpareRows) * sizeof(image::Pixel);
}

void WaylandDevice::MakeSlice(int slot, std::int64_t offset_y) {
  Wayland::Slice& slice = *wl_->slices[slot];
  if (slice.InUse()) ++wl_->written_while_held;
  ++wl_->slices_written;
  image::Pixel* pixels = static_cast<image::Pixel*>(slice.memory);
  // Rows below the window reach as far as the copy would, were it made there.
  const image::Rect reached{reached_.left, reached_.top, reached_.width, height_ + kSpareRows};
  const std::int64_t first = std::max<std::int64_t>(0, offset_y), last = offset_y + (canvas_ ? canvas_->Height() : 0);
  if (canvas_ != nullptr && last > first) {
    canvas_->WillReadRows(int(std::clamp<std::int64_t>(first - offset_y, 0, canvas_->Height())),
                          int(std::clamp<std::int64_t>(height_ + kSpareRows - offset_y, 0, canvas_->Height())));
  }
  for (int row = 0; row < height_ + kSpareRows; ++row) {
    PictureRow(offset_y, reached, row, 0, width_, pixels + std::size_t(row) * width_);
  }
  slice_offset_[slot] = offset_y;
  slice_made_[slot] = true;
}

void WaylandDevice::Copy(int x, int y, int width, int height, const image::Image& source, int source_x, int source_y) {
  // The canvas's blank last row copied below the canvas, as a move of several pixels leaves
  // it: this device shows what lies below the canvas as the background already, and the
  // canvas stays where the tick's copy put it.
  if (&source == canvas_ && height == 1 && source_y == source.Height() - 1 && y >= offset_y_ + source.Height()) return;
  canvas_ = &source;
  offset_x_ = std::int64_t(x) - source_x;
  offset_y_ = std::int64_t(y) - source_y;
  // The rows the copy reached, and on down: a rising canvas leaves its last row's look below.
  reached_ = image::Rect{x, y, width, height_ - y + kSpareRows};
  (void)height;
  dirty_ = true;
}

void WaylandDevice::PullPixelsForDrawing(int x, int y, int width, int height) {
  // The client draws over the window as it now looks: its pixels there made current, and
  // the window's own surface shown, until the next copy.
  const image::Rect area = image::Rect{x, y, width, height}.ClippedTo(width_, height_);
  image::Image& image = form_.WritablePicture();
  for (int row = area.top; row < area.Bottom(); ++row) {
    PictureRow(offset_y_, reached_, row, area.left, area.Right(), image.Row(row) + area.left);
  }
  if (showing_) Hide();
  canvas_ = nullptr;
  client_drew_ = true;
  dirty_ = false;
}

void WaylandDevice::Hide() {
  // A surface without a buffer is not repainted: its frame callback would wait for the next.
  if (wl_->frame != nullptr) wl_callback_destroy(wl_->frame);
  wl_->frame = nullptr;
  for (Wayland::Piece& piece : wl_->pieces) {
    wl_surface_attach(piece.surface, nullptr, 0, 0);
    wl_surface_commit(piece.surface);
  }
  showing_ = false;
  shown_slot_ = -1;
  wl_display_flush(wl_->display);
}

bool WaylandDevice::FrameAwaited() const { return wl_->frame != nullptr; }

bool WaylandDevice::TakeEvents(bool readable) {
  if (readable) {
    // Read what came into each queue: ours is dispatched here, SDL's by its own pump.
    while (wl_display_prepare_read_queue(wl_->display, wl_->queue) != 0) {
      wl_display_dispatch_queue_pending(wl_->display, wl_->queue);
    }
    wl_display_read_events(wl_->display);
  }
  wl_display_dispatch_queue_pending(wl_->display, wl_->queue);
  std::erase_if(wl_->retired, [](const std::unique_ptr<Wayland::Slice>& slice) { return !slice->InUse(); });
  return std::exchange(wl_->frame_came, false);
}

void WaylandDevice::Present(forms::Form& form, const image::Rect* changed) {
  // The compositor shows the canvas's ticks; the window's own surface is drawn only when the
  // client drew in it, or the button's look changed.
  bool pressed = false;
  for (const forms::CommandButton* button : form.Buttons()) pressed = pressed || button->Pressed();
  const bool drawn = Commit();
  if (drawn || changed == nullptr || pressed != presented_pressed_) window_surface_.Present(form, changed);
  presented_pressed_ = pressed;
}

bool WaylandDevice::Commit() {
  wl_display_dispatch_queue_pending(wl_->display, wl_->queue);
  const bool parent = std::exchange(client_drew_, false);
  if (!dirty_ || canvas_ == nullptr) return parent;
  dirty_ = false;
  // The slice that serves this offset, or a new one in the other part of the pool.
  int slot = -1;
  for (int s = 0; s < 2; ++s) {
    const std::int64_t d = slice_offset_[s] - offset_y_;
    if (slice_made_[s] && d >= 0 && d <= kSpareRows) slot = s;
  }
  if (slot < 0) {
    slot = shown_slot_ == 0 ? 1 : 0;
    // Views of it shown a slice ago are let go as soon as the compositor has repainted past
    // them; one it still holds would show the new slice's rows torn. A compositor that is not
    // repainting the window (covered, on no output) may hold them for as long as it likes:
    // the slice is then made in new memory, and the old freed once let go.
    for (int tries = 0; tries < 3 && wl_->slices[slot]->InUse(); ++tries) {
      if (wl_display_roundtrip_queue(wl_->display, wl_->queue) < 0) break;
    }
    if (wl_->slices[slot]->InUse()) {
      std::unique_ptr<Wayland::Slice> fresh = wl_->NewSlice(SliceBytes(), std::size_t(kSpareRows) + 1);
      if (fresh == nullptr) throw base::Failure("cannot make the window's buffers: out of shared memory");
      wl_->retired.push_back(std::exchange(wl_->slices[slot], std::move(fresh)));
      ++wl_->slices_renewed;
    }
    MakeSlice(slot, offset_y_);
  }
  const int d = int(slice_offset_[slot] - offset_y_);
  if (showing_ && slot == shown_slot_ && d == shown_d_) return parent;
  // The window's picture at this offset: the slice's rows from the d-th. Every pixel of it
  // differs from the last view's, so each piece is damaged whole.
  Wayland::Slice& slice = *wl_->slices[slot];
  Wayland::View& view = slice.views[std::size_t(d)];
  if (view.buffer == nullptr) {
    const std::size_t at = std::size_t(d) * std::size_t(width_) * sizeof(image::Pixel);
    // See-through, the pixels' alpha counts (premultiplied, as ours are), and no region is
    // said to be opaque.
    const std::uint32_t format = form_.OnScreen().SeeThrough() ? WL_SHM_FORMAT_ARGB8888 : WL_SHM_FORMAT_XRGB8888;
    view.buffer = wl_shm_pool_create_buffer(slice.pool, std::int32_t(at), width_, height_, width_ * 4, format);
    wl_buffer_add_listener(view.buffer, &kBuffer, &view);
  }
  view.held = true;
  for (std::size_t i = 0; i < pieces_.size(); ++i) {
    Wayland::Piece& made = wl_->pieces[i];
    wl_surface_attach(made.surface, view.buffer, 0, 0);
    wl_surface_damage(made.surface, 0, 0, INT32_MAX, INT32_MAX);
    if (i == 0 && wl_->frame == nullptr) {
      wl_->frame = wl_surface_frame(made.surface);
      wl_callback_add_listener(wl_->frame, &kFrame, wl_.get());
    }
    wl_surface_commit(made.surface);
  }
  shown_slot_ = slot;
  shown_d_ = d;
  // Pieces that come into view are drawn by a compositor that repaints only where it is told
  // (weston 10, once its start-up fade is over) only when their parent is repainted too: the
  // window's own surface is drawn and committed with them.
  const bool mapped = !std::exchange(showing_, true);
  // Sent with the next flush, before the platform waits: ticks run together go as one.
  return parent || mapped;
}

}  // namespace backends

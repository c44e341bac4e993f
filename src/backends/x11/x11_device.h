// The window's image kept by the X server: a tick's block copy from the canvas becomes a copy
// the server carries out (XCopyArea), and the client sends only what it drew itself.
//
// Implements: the form's image as a server pixmap; the canvas as server pixmaps of 64-row
// bands, sent as they come within reach of the window (the next one ahead of need) and freed
// once out of reach, so the server holds a few bands whatever the canvas's height. A block
// copy goes from the bands straight into the window, around the buttons (sent only when
// their look changes), and reaches the form's pixmap only when something needs it there: the
// client drawing over it, an expose or a size change, which are served from the pixmap.
// Where the server has the SYNC extension, what is sent can be held there until a given
// time (an Await on the server's clock), so that ticks sent early show when they are due.
// All that goes on a connection of the device's own; the buttons' looks go on the one it was
// given (SDL's), which nothing holds: a press shows at once, however many ticks wait.
// A presenter with a lead: where the server can hold what it is sent, ticks go to it up to
// 20 ms ahead of their time, two or three at a time: the program wakes about half as often, and
// the server copies on time. No longer: a key's effect (a pause, a line's move, the end) shows
// only after the ticks already held, so the lead is what a key may lag. The buttons' looks do
// not wait behind them; an expose's repaint does, by at most the lead.
// Lacks: anything but a 24-bit True- or DirectColor visual with 8-bit red, green and blue;
// Make returns none there, and the platform presents another way.
#pragma once

#include <chrono>
#include <cstdint>
#include <memory>
#include <vector>

#include "forms/presenter.h"
#include "image/band_cache.h"
#include "image/bands.h"
#include "image/image.h"
#include "image/retained_image.h"

struct _XDisplay;
struct _XGC;

namespace forms {
class Form;
}  // namespace forms

namespace backends {

class X11Device : public image::RetainedImage, public forms::Presenter {
 public:
  // A device for `form`'s image in `window` (of `display`'s, the buttons' looks sent on it),
  // made the form's retained image; or none where the window's visual will not do.
  static std::unique_ptr<X11Device> Make(_XDisplay* display, unsigned long window, forms::Form& form);
  ~X11Device() override;
  X11Device(const X11Device&) = delete;
  X11Device& operator=(const X11Device&) = delete;

  void Copy(int x, int y, int width, int height, const image::Image& source, int source_x, int source_y) override;
  void PullPixelsForDrawing(int x, int y, int width, int height) override;

  // The window as it is now, its size asked of the server for a present of all of it.
  void Present(forms::Form& form, const image::Rect* changed) override;
  // Puts the window in front of the user: all of it (window_width x window_height, its size
  // now) when `changed` is null, else what changed since the last present. Copies are in the
  // window as they are made, so that is the client's drawing and the buttons' looks.
  void Present(const image::Rect* changed, int window_width, int window_height);
  Clock::duration Lead() const override { return CanHold() ? std::chrono::milliseconds(20) : Clock::duration::zero(); }
  // Whether ShowNoEarlierThan can hold anything: the server keeps a clock the client can wait on, and
  // the device has a connection of its own to wait on it (SDL's must not wait).
  bool CanHold() const { return server_clock_ != 0 && display_ != buttons_display_; }
  // The server carries out what follows no earlier than `due` (by the client's clock).
  void ShowNoEarlierThan(Clock::time_point due) override;
  // Waits until the server has carried out all that was sent, held ticks included. Throws
  // Failure for a request the server refused.
  void Sync();
  // The connection is gone: nothing is freed on the server, which has freed it all.
  void Abandon() override { display_ = nullptr; }
  // The window stays when the device goes: another device takes it over (a change of
  // resolution). Without this the device's end unmaps it, as the program is ending.
  void HandOver() override { leave_window_ = true; }
  // Server pixmaps held for the canvas's bands now.
  std::size_t BandsHeld() const { return bands_.Count(); }

 private:
  static constexpr std::uint64_t kPresentsBetweenErrorLooks = 100;
  void ReportErrors();
  std::uint64_t presents_ = 0;

  // A band's pixmap on the server, freed with its last holder: the cache, or a copy from it
  // that the window's pixmap has yet to take in.
  struct ServerBand {
    _XDisplay* const& display;  // the device's, null once the connection is gone
    unsigned long pixmap;
    ~ServerBand();
  };
  // A copy from a band straight into the window, not yet made into the window's pixmap.
  struct PendingCopy {
    int x, y, width, height;  // in the form's image
    std::shared_ptr<const ServerBand> band;
    int source_x, source_y;
  };
  static constexpr std::size_t kMaxPending = 64;

  X11Device(_XDisplay* display, unsigned long window, int depth, forms::Form& form);
  void FindServerClock();
  std::shared_ptr<const ServerBand> MakeBand(const image::Image& source, int index);  // a pixmap of its rows
  void SyncImage();
  void Put(_XDisplay* display, _XGC* gc, unsigned long drawable, const image::Pixel* pixels, std::ptrdiff_t pitch,
           int x, int y, int width, int height);
  void SendClientDrawing();
  void ClipAroundButtons();
  void SendChangedButtons();

  _XDisplay* display_;  // the device's own connection, or the one it was given where none opened
  unsigned long window_;
  int depth_;  // the window's: 24, or 32 where it is see-through
  forms::Form& form_;
  _XGC* gc_ = nullptr;
  bool leave_window_ = false;  // another device takes the window over
  _XGC* window_gc_ = nullptr;  // copies into the window: clipped to leave the buttons be
  // Each button's look as the window shows it: pressed (1), not (0), or not known (-1).
  std::vector<int> looks_shown_;
  std::vector<bool> visible_shown_;       // each button's, at the last present of all
  _XDisplay* buttons_display_ = nullptr;  // the connection the device was given, SDL's
  _XGC* looks_gc_ = nullptr;
  unsigned long image_ = 0;  // the form's image, on the server
  image::BandCache<std::shared_ptr<const ServerBand>> bands_{
      [this](const image::Image& source, int index) { return MakeBand(source, index); }};
  std::vector<PendingCopy> pending_;
  image::Rect drawn_;                  // what the client drew since the last present
  std::vector<image::Pixel> frame_;    // the whole window, composed here for full presents
  std::vector<image::Pixel> scratch_;  // rows on their way to the server
  unsigned long server_clock_ = 0;     // the SYNC counter SERVERTIME, where there is one
  std::int64_t server_ahead_ms_ = 0;   // its reading less the client's clock, in milliseconds
};

}  // namespace backends

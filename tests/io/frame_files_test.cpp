// Video frames in files: a sequence's names, BT.709's limited range, a .y4m's layout, a PNG
// that reads back as the pixels given, and nothing left under a name before it is whole.
#include "io/frame_files.h"

#include <gtest/gtest.h>

#ifndef CREDITS_PNG
#define CREDITS_PNG 0
#endif
#if CREDITS_PNG
#include <zlib.h>
#endif

#include <algorithm>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "base/failure.h"
#include "io/yuv420_scroll.h"
#include "support.h"

namespace {

std::string Contents(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// A frame held row after row, `width` to a row, as the rows a frame file takes.
std::vector<const std::uint32_t*> Rows(const std::vector<std::uint32_t>& frame, int width) {
  return io::RowsOf(frame.data(), width, int(frame.size()) / width);
}

TEST(FrameFiles, SequenceNames) {
  EXPECT_EQ(io::FrameName("credits%d.png", 7), "credits7.png");
  EXPECT_EQ(io::FrameName("credits%04d.png", 7), "credits0007.png");
  EXPECT_EQ(io::FrameName("out/f%02d.png", 123), "out/f123.png");
}

TEST(FrameFiles, Bt709LimitedRange) {
  struct Case {
    int r, g, b;
    int y, cb, cr;
  };
  const Case cases[] = {
      {0, 0, 0, 16, 128, 128},     {255, 255, 255, 235, 128, 128},  // black and white at the range's ends
      {255, 255, 0, 219, 16, 138},                                  // the face's yellow: no blue at all
      {255, 0, 0, 63, 102, 240},   {0, 0, 255, 32, 240, 118},
  };
  for (const Case& c : cases) {
    const io::Ycc ycc = io::Bt709Limited(c.r, c.g, c.b);
    EXPECT_NEAR(ycc.y, c.y, 1) << c.r << "," << c.g << "," << c.b;
    EXPECT_NEAR(ycc.cb, c.cb, 1) << c.r << "," << c.g << "," << c.b;
    EXPECT_NEAR(ycc.cr, c.cr, 1) << c.r << "," << c.g << "," << c.b;
  }
}

// The header, then each frame as FRAME and its Y, Cb and Cr planes; under OUT only once
// finished, over what was there.
TEST(FrameFiles, Y4mIsWrittenWholeOrNotAtAll) {
  testing_support::ScratchFolder folder;
  const std::filesystem::path out = folder.Write("out.y4m", "what was there before");
  const std::vector<std::uint32_t> frame(4 * 2, 0xFFFF00);
  {
    auto file = io::OpenY4m(out, 4, 2, 24000, 1001);
    file->Write(Rows(frame, 4));
    // Gone without Finish: what was there stays, and nothing else is left.
  }
  EXPECT_EQ(Contents(out), "what was there before");
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder.Path()), {}), 1);

  auto file = io::OpenY4m(out, 4, 2, 24000, 1001);
  file->Write(Rows(frame, 4));
  file->Write(Rows(frame, 4));
  file->Finish();
  const std::string written = Contents(out);
  const std::string header = "YUV4MPEG2 W4 H2 F24000:1001 Ip A1:1 C420jpeg XCOLORRANGE=LIMITED\n";
  ASSERT_EQ(written.substr(0, header.size()), header);
  const std::string one = "FRAME\n" + std::string(8, char(219)) + std::string(2, char(16)) + std::string(2, char(138));
  EXPECT_EQ(written.substr(header.size()), one + one);
}

// A frame that is the one before moved up, by any number of rows, with new rows below: its
// YUV is the same as that frame's converted on its own, whatever of it was taken over.
TEST(FrameFiles, AMovedFrameIsWrittenAsItselfWhateverItTakesOver) {
  testing_support::ScratchFolder folder;
  constexpr int kWidth = 16, kHeight = 40;
  testing_support::ScrollingFrame frame(kWidth, kHeight, 7);
  // Plain rows among the drawn ones, as a canvas's background is.
  for (int y = 3; y < kHeight; y += 5) frame.MakePlain(y, 0x283860);
  auto alone = [&](const std::vector<const std::uint32_t*>& rows) {
    const auto out = folder.Path() / "alone.y4m";
    auto file = io::OpenY4m(out, kWidth, kHeight, 25, 1);
    file->Write(rows);
    file->Finish();
    const std::string written = Contents(out);
    return written.substr(written.find("FRAME\n"));
  };
  const auto out = folder.Path() / "moving.y4m";
  auto file = io::OpenY4m(out, kWidth, kHeight, 25, 1);
  std::string expected;
  // Far enough, in all, for the rows kept of the last frame to wrap round their store twice,
  // and for its planes to reach their store's end; a frame all new; and rows drawn anew in
  // place, as a message is, still or on a move.
  using Step = testing_support::ScrollingFrame::Step;
  for (const Step step : {Step{0}, Step{2},     Step{2},    Step{1}, Step{3},     Step{8},    Step{8},
                          Step{0}, Step{5},     Step{13},   Step{7}, Step{30},    Step{6},    Step{40},
                          Step{6}, Step{0, 17}, Step{4, 9}, Step{4}, Step{3, 30}, Step{2, 0}, Step{2}}) {
    frame.Take(step);
    file->Write(frame.Rows());
    expected += alone(frame.Rows());
  }
  file->Finish();
  const std::string written = Contents(out);
  EXPECT_EQ(written.substr(written.find("FRAME\n")), expected);
}

// What cannot take the file is found out on opening, before any frame is made: a folder that
// is not there, a folder of OUT's name, one of a sequence's first frame's name.
TEST(FrameFiles, WhatCannotBeWrittenIsAFailureOnOpening) {
  testing_support::ScratchFolder folder;
  EXPECT_THROW(io::OpenY4m(folder.Path() / "missing" / "out.y4m", 4, 2, 50, 1), base::Failure);
  std::filesystem::create_directory(folder.Path() / "dir.y4m");
  EXPECT_THROW(io::OpenY4m(folder.Path() / "dir.y4m", 4, 2, 50, 1), base::Failure);
  if (CREDITS_PNG) {
    std::filesystem::create_directory(folder.Path() / "f1.png");
    EXPECT_THROW(io::OpenPngSequence((folder.Path() / "f%d.png").string(), 2, 2), base::Failure);
  }
  try {
    io::OpenY4m(folder.Path() / "dir.y4m", 4, 2, 50, 1);
  } catch (const base::Failure& failure) {
    EXPECT_NE(std::string(failure.what()).find("it is a folder"), std::string::npos) << failure.what();
  }
}

// A sequence written over a longer one of the same pattern: the longer one's frames past this
// one's end go; other files stay.
TEST(FrameFiles, ASequenceReplacesALongerOneWhole) {
  if (!CREDITS_PNG) GTEST_SKIP() << "built without zlib: no PNG frames";
  testing_support::ScratchFolder folder;
  const std::string pattern = (folder.Path() / "f%03d.png").string();
  const std::vector<std::uint32_t> frame(4, 0xFFFF00);
  for (const int count : {5, 2}) {
    auto frames = io::OpenPngSequence(pattern, 2, 2);
    for (int i = 0; i < count; ++i) frames->Write(Rows(frame, 2));
    frames->Finish();
    // Past a gap, not the sequence's: a file of the user's that the pattern happens to name.
    folder.Write("f010.png", "not of the run before");
    folder.Write("notes.txt", "mine");
  }
  std::vector<std::string> left;
  for (const auto& entry : std::filesystem::directory_iterator(folder.Path())) {
    left.push_back(entry.path().filename().string());
  }
  std::sort(left.begin(), left.end());
  EXPECT_EQ(left, (std::vector<std::string>{"f001.png", "f002.png", "f010.png", "notes.txt"}));
}

// What a PNG's IDAT holds, inflated: a filter byte and RGB for each row.
std::vector<std::uint8_t> PngRows(const std::string& png) {
  std::string packed;
  for (std::size_t at = 8; at + 8 <= png.size();) {
    const std::size_t size = std::size_t(std::uint8_t(png[at])) << 24 | std::size_t(std::uint8_t(png[at + 1])) << 16 |
                             std::size_t(std::uint8_t(png[at + 2])) << 8 | std::uint8_t(png[at + 3]);
    if (png.compare(at + 4, 4, "IDAT") == 0) packed += png.substr(at + 8, size);
    at += 12 + size;
  }
  std::vector<std::uint8_t> rows(1024);
#if CREDITS_PNG
  uLongf size = uLongf(rows.size());
  EXPECT_EQ(uncompress(rows.data(), &size, reinterpret_cast<const Bytef*>(packed.data()), uLong(packed.size())), Z_OK);
  rows.resize(size);
#endif
  return rows;
}

TEST(FrameFiles, PngFramesHoldThePixelsGivenUnderTheirNumbers) {
  if (!CREDITS_PNG) GTEST_SKIP() << "built without zlib: no PNG frames";
  testing_support::ScratchFolder folder;
  const std::string pattern = (folder.Path() / "f%03d.png").string();
  const std::vector<std::uint32_t> first = {0x102030, 0x405060, 0x708090, 0xA0B0C0};
  const std::vector<std::uint32_t> second(4, 0xFFFF00);
  {
    auto frames = io::OpenPngSequence(pattern, 2, 2);
    frames->Write(Rows(first, 2));
  }
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder.Path()), {}), 0) << "an unfinished sequence";
  auto frames = io::OpenPngSequence(pattern, 2, 2);
  frames->Write(Rows(first, 2));
  frames->Write(Rows(second, 2));
  frames->Finish();
  const std::string png = Contents(folder.Path() / "f001.png");
  ASSERT_EQ(png.substr(0, 8), "\x89PNG\r\n\x1a\n");
  EXPECT_EQ(PngRows(png),
            (std::vector<std::uint8_t>{0, 0x10, 0x20, 0x30, 0x40, 0x50, 0x60, 0, 0x70, 0x80, 0x90, 0xA0, 0xB0, 0xC0}));
  EXPECT_EQ(PngRows(Contents(folder.Path() / "f002.png")),
            (std::vector<std::uint8_t>{0, 255, 255, 0, 255, 255, 0, 0, 255, 255, 0, 255, 255, 0}));
}

}  // namespace

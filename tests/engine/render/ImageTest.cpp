// PNG files in and out, with no GPU: what a screenshot and a texture go through.
#include <filesystem>
#include <fstream>
#include <string>

#include <gtest/gtest.h>
#include <unistd.h>

#include "engine/render/Image.h"

namespace engine {
namespace {

class PngFiles : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process id keeps test processes running at the same time out of each other's
    // directories, which matters because TearDown deletes the whole tree.
    directory_ = std::filesystem::temp_directory_path() / ("kestrune-png-" + std::to_string(::getpid()));
    std::filesystem::create_directories(directory_);
  }
  void TearDown() override { std::filesystem::remove_all(directory_); }
  std::filesystem::path directory_;
};

TEST_F(PngFiles, AnImageComesBackAsItWasWritten) {
  Image image(3, 2, Color(0, 0, 1, 1));
  // One differing pixel in the last column and row, with its own alpha, exposes swapped axes,
  // flipped rows, exchanged channels or lost transparency.
  image.setPixel(2, 1, Color(1, 0, 0, 0.5f));
  const std::string file = (directory_ / "small.png").string();
  const Result<void> written = writePng(image, file);
  ASSERT_TRUE(written) << written.error();
  const Result<Image> read = loadPng(file);
  ASSERT_TRUE(read) << read.error();
  EXPECT_EQ(read->width, 3);
  EXPECT_EQ(read->height, 2);
  // Compares stored pixel data with stored pixel data, so any rounding of the 0.5 alpha has
  // already happened on both sides and no tolerance is needed.
  EXPECT_EQ(read->rgba, image.rgba);
}

TEST_F(PngFiles, WhatCannotBeReadOrWrittenFailsNamingTheFile) {
  const std::filesystem::path text = directory_ / "notes.png";
  // The temporary stream closes at the end of the statement, so the text is on disk before loadPng
  // opens the file.
  std::ofstream(text) << "not a picture";
  const std::filesystem::path cut = directory_ / "cut.png";
  ASSERT_TRUE(writePng(Image(8, 8, Color::white()), cut.string()));
  // A PNG starts with an 8-byte signature and a 25-byte header chunk, so 20 bytes end inside the
  // header: the file looks like a PNG but cannot be decoded.
  std::filesystem::resize_file(cut, 20);
  const std::filesystem::path blocked = directory_ / "a-file";
  std::ofstream(blocked) << "x";

  for (const std::filesystem::path& file : {directory_ / "missing.png", text, cut}) {
    const Result<Image> read = loadPng(file.string());
    EXPECT_FALSE(read) << file;
    EXPECT_NE(read.error().find(file.string()), std::string::npos) << read.error();
  }
  const struct {
    const char* what;
    Image image;
    std::filesystem::path file;
  } writes[] = {
      {"an empty image", Image(), directory_ / "empty.png"},
      {"a directory that is a file", Image(2, 2), blocked / "shot.png"},
  };
  // Each entry has a single reason to fail: the first has no pixels but a usable path, the second
  // a valid image whose parent path is a regular file.
  for (const auto& w : writes) {
    const Result<void> written = writePng(w.image, w.file.string());
    EXPECT_FALSE(written) << w.what;
    EXPECT_NE(written.error().find(w.file.string()), std::string::npos) << w.what << ": " << written.error();
  }
}

}  // namespace
}  // namespace engine

// A synthetic camera video for the analytics server's end-to-end tests, made and read back
// with libavformat and libavcodec: lossless FFV1 in Matroska at pixel format bgr0, so the
// greys stay exact (limited-range YUV would shift them).
//
// The default scene: 640 x 480, 25 fps, 10 s of uniform grey 100; from 2.0 s to the end a
// 60 x 60 square of grey 140 with its top-left corner at (400, 200).
#pragma once

#include <cstdint>
#include <functional>
#include <string>

namespace ostravix::test {

struct SyntheticScene {
  int Width = 640;
  int Height = 480;
  int Fps = 25;
  int Seconds = 10;
  uint8_t Background = 100;
  uint8_t Square = 140;
  int SquareX = 400;  // top-left corner, in pixels from the picture's top left
  int SquareY = 200;
  int SquareSize = 60;
  double SquareFrom = 2.0;  // seconds; the square stays to the end

  int Frames() const { return Fps * Seconds; }
  // Whether frame Index shows the square (frame i is shown at i / Fps seconds).
  bool ShowsSquare(int Index) const { return Index >= SquareFrom * Fps; }
};

// Writes the scene to Path (Matroska, FFV1, bgr0). False, with the reason in Error, when
// the encoder or the file cannot be made.
bool MakeSyntheticVideo(const std::string& Path, const SyntheticScene& Scene, std::string& Error);

// One decoded frame: bgr0 pixels, rows of LineSize bytes from the top.
struct DecodedVideoFrame {
  int Index = 0;
  int Width = 0;
  int Height = 0;
  const uint8_t* Pixels = nullptr;
  int LineSize = 0;
  // The grey at (X, Y) when the pixel is grey; -1 otherwise.
  int GreyAt(int X, int Y) const {
    const uint8_t* p = Pixels + Y * LineSize + X * 4;
    return p[0] == p[1] && p[1] == p[2] ? p[0] : -1;
  }
};

// Decodes every frame of the video's first video stream, converted to bgr0 when stored
// otherwise, and hands each to Visit. False, with the reason in Error, when the file
// cannot be read.
bool ReadVideoFrames(const std::string& Path, const std::function<void(const DecodedVideoFrame&)>& Visit,
                     std::string& Error);

}  // namespace ostravix::test

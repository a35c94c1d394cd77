// Where the frames of a stream come from: the JPEG files of a folder in name order, or a
// video file decoded with libavformat/libavcodec and re-encoded as JPEG by libjpeg-turbo.
// Every frame travels as frame type 1 (JPEG).
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "core/base/types.h"

namespace ostravix::peer {

// The frame type code of a JPEG picture.
inline constexpr int32_t kJpegFrameType = 1;

// The regular files of Folder ending in ".jpg" or ".jpeg" (any case), as full paths in
// byte order of their names. False with Error when the folder cannot be read.
bool ListJpegFiles(const std::string& Folder, std::vector<std::string>& Files, std::string& Error);

class TFrameSource {
public:
  virtual ~TFrameSource() = default;
  // The next frame's JPEG; false at the end (Error set when the end is a failure).
  virtual bool Next(TBytes& Jpeg, std::string& Error) = 0;
};

// The files of ListJpegFiles, read one by one; nullptr with Error when the folder cannot be
// listed or holds no JPEG file.
std::unique_ptr<TFrameSource> OpenFolderFrames(const std::string& Folder, std::string& Error);

// The video's frames in decoding order, each re-encoded at quality 85 (scaled to Width x
// Height when both are given); nullptr with Error when the file has no decodable video
// stream.
std::unique_ptr<TFrameSource> OpenVideoFrames(const std::string& File, std::string& Error, int32_t Width = 0,
                                              int32_t Height = 0);

}  // namespace ostravix::peer

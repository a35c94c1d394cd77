// Where the frames of a stream come from: the JPEG files or the H.264 access units of a
// folder in name order, or a video file decoded with libavformat/libavcodec and re-encoded
// as JPEG by libjpeg-turbo. A JPEG travels as frame type 1; an H.264 access unit (one per
// file, Annex B) as 300 when it holds an IDR slice (a key frame, which carries its SPS and
// PPS) and as 301 otherwise. A folder that is sent in a loop should start with a key frame,
// since the loop goes from the last file straight back to the first.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "core/base/types.h"

namespace ostravix::peer {

// Frame type codes: a JPEG picture, an H.264 key frame and any other H.264 access unit.
inline constexpr int32_t kJpegFrameType = 1;
inline constexpr int32_t kH264KeyFrameType = 300;
inline constexpr int32_t kH264FrameType = 301;

// Which frame of its source a frame is: a folder's file name, or a video's frame index
// (File empty).
struct TFrameLabel {
  std::string File;
  int64_t Index = 0;  // 0 first

  bool operator==(const TFrameLabel&) const = default;
};

struct TFrame {
  TBytes Data;
  int32_t Type = kJpegFrameType;
  TFrameLabel Label;
};

// Whether a frame can start a session's stream: any JPEG, an H.264 key frame.
inline bool IsKeyFrame(const TFrame& Frame) { return Frame.Type != kH264FrameType; }

// kH264KeyFrameType when an Annex B access unit holds a NAL unit of type 5 (an IDR slice)
// behind a 00 00 01 or 00 00 00 01 start code, else kH264FrameType.
int32_t H264FrameTypeOf(const TBytes& Unit);

// What a frame folder holds.
enum class TFolderKind { None, Jpeg, H264 };

// The regular files of Folder ending in ".jpg" or ".jpeg", or those ending in ".h264" or
// ".264" (any case), as full paths in byte order of their names, with Kind telling which.
// False with Error when the folder cannot be read or holds files of both kinds.
bool ListFrameFiles(const std::string& Folder, std::vector<std::string>& Files, TFolderKind& Kind,
                    std::string& Error);

class TFrameSource {
public:
  virtual ~TFrameSource() = default;
  // The next frame with its type; false at the end (Error set when the end is a failure).
  virtual bool Next(TFrame& Frame, std::string& Error) = 0;
  // The frames a second the source was made at; 0 when it does not say (a folder).
  virtual double Rate() const { return 0; }
};

// The files of ListFrameFiles, read one by one; nullptr with Error when the folder cannot
// be listed, mixes JPEG and H.264 files or holds neither.
std::unique_ptr<TFrameSource> OpenFolderFrames(const std::string& Folder, std::string& Error);

// The video's frames in decoding order, each re-encoded as JPEG at quality 85 (scaled to Width x
// Height when both are given); nullptr with Error when the file has no decodable video
// stream.
std::unique_ptr<TFrameSource> OpenVideoFrames(const std::string& File, std::string& Error, int32_t Width = 0,
                                              int32_t Height = 0);

}  // namespace ostravix::peer

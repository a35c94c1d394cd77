/*
 * Splits buffered Annex B bytes into NAL units, parses parameter sets into fixed tables indexed by
 * id, and passes parameter-set, SEI and slice NALs to the frame builder. Walk finds each NAL
 * between two start codes and hands it to WalkNal, which sends parameter sets through
 * ParseParameterSet and the Store methods and slices through WalkSlice. The tables are sized once
 * in the constructor, so the current-set pointers and the tile-table entry total stay tied to
 * fixed slots; each slot replacement goes through StoreSPS, StorePPS or the VPS branch, which keep
 * both in step.
 */
#include "video/bitstream/h265_parser.h"

#include <algorithm>
#include <bit>

#include "core/base/date_text.h"
#include "video/bitstream/h265_nal.h"
#include "video/bitstream/h26x_syntax.h"

namespace ostravix {
namespace {

// Bits of slice_segment_address: Ceil(Log2(count)).
int AddressBits(int32_t count) { return count <= 1 ? 0 : std::bit_width(uint32_t(count - 1)); }

// The PPS id (the first ue of the payload) without parsing the rest; -1 when unreadable.
int PeekPPSId(const uint8_t* payload, size_t len) {
  // The reader constructor and GetUE raise on an empty or cut payload; that ends in -1, as does an
  // id past the 256 PPS slots, and ParseParameterSet then refuses the NAL.
  try {
    TH26XBitstreamReader r(payload, len);
    const uint64_t id = r.GetUE();
    return id < uint64_t(kH265MaxPPS) ? int(id) : -1;
  } catch (const Exception&) {
    return -1;
  }
}

}  // namespace

int FindH265StartCode(const uint8_t* Data, int Len, int From, int& NalType) {
  return FindStartCode(Data, Len, From, [&NalType](uint8_t header) {
    // The first header byte holds the forbidden bit on top, then the six-bit NAL type, so a shift
    // by one and a mask of 63 give the type.
    const int type = (header >> 1) & 63;
    // A byte whose type is above 40 is not taken as a NAL header, and the search moves on past
    // that 00 00 01.
    if (type > 40) return false;
    NalType = type;
    return true;
  });
}

// The three tables get their full size here and are not resized, so the current-set pointers and
// the references taken in WalkSlice keep pointing at the same slots.
TH265Parser::TH265Parser() : vps_(kH265MaxVPS), sps_(kH265MaxSPS), pps_(kH265MaxPPS) {
  // Forwards each completed picture to OnFrame with this parser as the sender; an unset OnFrame
  // drops it.
  builder_.OnFrame = [this](TH265FrameBuilder*, const TVideoFrame& Frame) {
    if (OnFrame) OnFrame(this, Frame);
  };
}

void TH265Parser::Reset() {
  buffer_.ClearBuffer(false);
  ForgetCurrentSets();
}

void TH265Parser::ForgetCurrentSets() {
  currentVPS_ = nullptr;
  currentSPS_ = nullptr;
  currentPPS_ = nullptr;
}

bool TH265Parser::AddH265Data(const uint8_t* Data, int Len, bool Parse, TDateTime Timestamp) {
  // A null pointer or negative length appends nothing but still runs the size check and, with
  // Parse, a walk of what is already buffered.
  if (Data == nullptr || Len < 0) Len = 0;
  // Summed in int64_t so a Len near INT_MAX cannot wrap the comparison; going over the limit
  // discards every unparsed byte, complete NALs included.
  if (int64_t{buffer_.GetSize()} + Len > kMaxH265PictureBytes) {
    buffer_.ClearBuffer(false);
    return false;
  }
  buffer_.AppendBuffer(Data, Len, Timestamp.Value > 0 ? Timestamp : Now());
  if (Parse) Walk();
  return true;
}

int32_t TH265Parser::GetWidth() const {
  // Scans in id order, so with several stored SPSs the lowest id with a size wins, not the SPS of
  // the current slice.
  for (const TH265SPS& sps : sps_) {
    if (sps.Width > 0 && sps.Height > 0) return sps.Width;
  }
  return 0;
}

int32_t TH265Parser::GetHeight() const {
  for (const TH265SPS& sps : sps_) {
    if (sps.Width > 0 && sps.Height > 0) return sps.Height;
  }
  return 0;
}

void TH265Parser::Walk() {
  const uint8_t* data = buffer_.Data();
  const int size = buffer_.GetSize();
  int type = 0;
  int start = FindH265StartCode(data, size, 0, type);
  if (start < 0) return;
  // Example: start codes at 0 and 40 and a partial NAL at 90; the loop walks 0..40 and 40..90,
  // then deletes the first 90 bytes so the partial NAL waits for more data. With one start code
  // only the bytes before it go; with none the buffer stays as it is.
  for (;;) {
    int nextType = 0;
    // Searching from start + 3 skips the current start code's own 00 00 01.
    const int next = FindH265StartCode(data, size, start + 3, nextType);
    if (next < 0) break;  // the last NAL may not be complete yet
    const bool goOn = WalkNal(data + start, next - start, type, buffer_.GetTimestamp(start));
    start = next;
    type = nextType;
    if (!goOn) break;  // the NAL that stopped the walk is dropped with those before it
  }
  buffer_.DeleteBuffer(start);
}

bool TH265Parser::WalkNal(const uint8_t* Nal, int Len, int Type, TDateTime Timestamp) {
  if (Len <= kH265PayloadOffset) return true;  // no payload
  if (Type == kH265NalVPS || Type == kH265NalSPS || Type == kH265NalPPS) {
    // A parameter set that fails to parse stops the walk and never reaches the builder; one that
    // parses is stored first.
    if (!ParseParameterSet(Nal, Len, Type)) return false;
    builder_.AddSettingsNAL(Nal, Len);
    return true;
  }
  if (IsH265SliceType(Type)) return WalkSlice(Nal, Len, Type, Timestamp);
  // Any other NAL type is passed over without stopping the walk.
  if (Type == kH265NalPrefixSEI || Type == kH265NalSuffixSEI) builder_.AddData(Nal, Len, Timestamp);
  return true;
}

bool TH265Parser::ParseParameterSet(const uint8_t* Nal, int Len, int Type) {
  if (Len <= kH265PayloadOffset) return false;
  const uint8_t* payload = Nal + kH265PayloadOffset;
  const size_t len = size_t(Len - kH265PayloadOffset);
  if (Type == kH265NalVPS) {
    TH265VPS vps;
    if (!ParseH265VPS(payload, len, vps)) return false;
    // Only when the replaced slot is the current VPS are the current sets cleared; replacing
    // another slot leaves them.
    if (currentVPS_ == &vps_[vps.VPSId]) ForgetCurrentSets();
    vps_[vps.VPSId] = vps;
    return true;
  }
  if (Type == kH265NalSPS) {
    TH265SPS sps;
    if (!ParseH265SPS(payload, len, vps_.data(), sps)) return false;
    StoreSPS(sps);
    return true;
  }
  // The id is read first so the budget can leave out the share held by the slot about to be
  // replaced.
  const int id = PeekPPSId(payload, len);
  if (id < 0) return false;
  // The entry being replaced gives its share of the budget back.
  const size_t others = tileTableEntries_ - pps_[size_t(id)].TileTableEntries();
  TH265PPS pps;
  // Example: with 1,000,000 entries stored and 200,000 of them in this slot, others is 800,000 and
  // the new PPS may take up to 4,194,304 - 800,000 = 3,394,304 entries.
  if (!ParseH265PPS(payload, len, sps_.data(), kTileTableBudget - others, pps)) return false;
  StorePPS(pps);
  return true;
}

void TH265Parser::StoreSPS(const TH265SPS& Parsed) {
  const TH265SPS& old = sps_[Parsed.SPSId];
  // A PPS's tile tables are laid out for its SPS's CTB grid: a new grid drops them.
  if (old.Parsed && (old.CtbWidth != Parsed.CtbWidth || old.CtbHeight != Parsed.CtbHeight)) {
    // Cleared PPSs give their entries back to the total; a current PPS among them belongs to this
    // SPS, and WalkSlice sets the current PPS and SPS together, so the check below forgets it as
    // well.
    for (TH265PPS& pps : pps_) {
      if (!pps.Parsed || pps.SPSId != Parsed.SPSId) continue;
      tileTableEntries_ -= pps.TileTableEntries();
      pps = TH265PPS();
    }
  }
  if (currentSPS_ == &sps_[Parsed.SPSId]) ForgetCurrentSets();
  sps_[Parsed.SPSId] = Parsed;
}

void TH265Parser::StorePPS(TH265PPS& Parsed) {
  TH265PPS& slot = pps_[Parsed.PPSId];
  if (currentPPS_ == &slot) ForgetCurrentSets();
  // Taking off the old slot's entries and adding the new ones keeps tileTableEntries_ equal to the
  // sum over all PPS slots.
  tileTableEntries_ = tileTableEntries_ - slot.TileTableEntries() + Parsed.TileTableEntries();
  slot = std::move(Parsed);
}

bool TH265Parser::HaveParameterSets() const {
  // True once at least one set of each kind is parsed, whatever their ids; WalkSlice itself checks
  // that the slice's PPS, its SPS and that SPS's VPS are parsed.
  const auto parsed = [](const auto& set) { return set.Parsed; };
  return std::any_of(vps_.begin(), vps_.end(), parsed) && std::any_of(sps_.begin(), sps_.end(), parsed) &&
         std::any_of(pps_.begin(), pps_.end(), parsed);
}

bool TH265Parser::WalkSlice(const uint8_t* Nal, int Len, int Type, TDateTime Timestamp) {
  if (!HaveParameterSets()) {
    // Tries the parameter-set NALs the builder holds, VPS before SPS before PPS so each can find
    // the set it refers to; if any kind is still missing the walk stops.
    const TBytes* kept[] = {&builder_.VPSNAL(), &builder_.SPSNAL(), &builder_.PPSNAL()};
    const int types[] = {kH265NalVPS, kH265NalSPS, kH265NalPPS};
    for (int i = 0; i < 3; ++i) ParseParameterSet(kept[i]->data(), int(kept[i]->size()), types[i]);
    if (!HaveParameterSets()) return false;
  }
  try {
    TH26XBitstreamReader r(Nal + kH265PayloadOffset, size_t(Len - kH265PayloadOffset));
    const bool firstInPicture = r.GetBitBoolean();
    if (Type >= 16 && Type <= 23) SkipSyntax(r, 1);  // no_output_of_prior_pics_flag
    const uint64_t ppsId = r.GetUE();
    if (ppsId >= uint64_t(kH265MaxPPS) || !pps_[ppsId].Parsed) return false;
    const TH265PPS& pps = pps_[ppsId];
    const TH265SPS& sps = sps_[pps.SPSId];
    if (!sps.Parsed || !vps_[sps.VPSId].Parsed) return false;
    currentPPS_ = &pps;
    currentSPS_ = &sps;
    currentVPS_ = &vps_[sps.VPSId];
    bool dependent = false;
    if (!firstInPicture) {
      if (pps.DependentSliceSegmentsEnabledFlag) dependent = r.GetBitBoolean();
      // Example: with 120 CTBs the address takes 7 bits, and values 120 to 127 stop the walk.
      if (r.GetBits(AddressBits(sps.CtbSize)) >= uint64_t(sps.CtbSize)) return false;
    }
    if (dependent) return false;
    SkipSyntax(r, pps.NumExtraSliceHeaderBits);
    const uint64_t sliceType = r.GetUE();
    // Only B (0), P (1) and I (2) are accepted.
    if (sliceType > slISlice) return false;
    builder_.AddSliceNAL(Nal, Len, Timestamp, TH265SliceType(sliceType));
    return true;
  } catch (const Exception&) {
    return false;
  }
}

}  // namespace ostravix

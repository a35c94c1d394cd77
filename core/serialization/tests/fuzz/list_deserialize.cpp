// Lists and records inside parameter blocks come from peers: any bytes must load or fail
// without a fault and without allocating from an unchecked count, and what loads must write
// and load back to the same bytes.
#include <cstdlib>
#include <vector>

#include "core/serialization/entry_count.h"
#include "core/serialization/point_array.h"
#include "core/serialization/record_serialization.h"
#include "core/serialization/serializable_lists.h"
#include "core/serialization/string_array.h"

namespace ostravix {
namespace {

QRV_ENUM(TFuzzKind, uint8_t, fkOne, fkTwo, fkThree);

struct TFuzzRecord {
  QRV_RECORD(TFuzzRecord,
             QRV_F(Number),
             QRV_F(Big),
             QRV_F(Real),
             QRV_F(When),
             QRV_F(Flag),
             QRV_F(Kind),
             QRV_F(Kinds),
             QRV_F(Text),
             QRV_F(Ansi),
             QRV_F(Data),
             QRV_F(ID),
             QRV_F(Lat),
             QRV_F(Box),
             QRV_UNSUPPORTED_F(Names));
  uint32_t Number = 0;
  int64_t Big = 0;
  float Real = 0;
  TDateTime When;
  bool Flag = false;
  TFuzzKind Kind = fkOne;
  TSet<TFuzzKind> Kinds;
  String Text;
  AnsiString Ansi;
  TBytes Data;
  TQUID ID;
  TLatLngValue Lat;
  TRect Box;
  TSerializableStringArray Names;
};

TFuzzRecord* current = nullptr;

// The unsupported field carried as a nested string-array block, as hand-written handlers do.
void SaveNames(std::string_view field, TCommParams& params) {
  params.CreateBytesParam(field, current->Names.Serialize());
}
void LoadNames(std::string_view field, TCommParams& params) {
  current->Names.Deserialize(params.ReadBytesView(field, true));
}

void CheckRecord(std::span<const uint8_t> data) {
  TFuzzRecord record;
  current = &record;
  if (!DeserializeRecord(record, data, LoadNames)) return;
  const TBytes once = SerializeRecord(record, SaveNames);
  TFuzzRecord again;
  current = &again;
  if (!DeserializeRecord(again, once, LoadNames)) std::abort();
  if (SerializeRecord(again, SaveNames) != once) std::abort();
}

void CheckStringArray(std::span<const uint8_t> data) {
  TSerializableStringArray array;
  if (!array.Deserialize(data)) return;
  TCommParams block;
  block.Deserialize(data.data(), data.size());
  if (array.Count() > block.GetCount()) std::abort();
  TSerializableStringArray again;
  if (!again.Deserialize(array.Serialize()) || again.Strings != array.Strings) std::abort();
}

void CheckPointArray(std::span<const uint8_t> data) {
  TPointArray points;
  if (!DeserializePointArray(data, points)) return;
  TPointArray again;
  if (!DeserializePointArray(SerializePointArray(points), again) || again != points) std::abort();
}

// A serializable list that loads holds no more elements than the block has parameters, and
// writes and loads back to the same elements.
template <class List>
void CheckSerializableList(std::span<const uint8_t> data) {
  List list;
  if (!list.Deserialize(data)) return;
  TCommParams block;
  block.Deserialize(data.data(), data.size());
  if (list.Count() > block.GetCount()) std::abort();
  List again;
  if (!again.Deserialize(list.Serialize()) || again.Count() != list.Count()) std::abort();
  for (int i = 0; i < list.Count(); ++i) {
    if (list.SerializeItem(list[i]) != again.SerializeItem(again[i])) std::abort();
  }
}

}  // namespace
}  // namespace ostravix

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::span<const uint8_t> bytes(data, size);
  ostravix::CheckRecord(bytes);
  ostravix::CheckStringArray(bytes);
  ostravix::CheckPointArray(bytes);
  ostravix::CheckSerializableList<ostravix::TSerializableStringList>(bytes);
  ostravix::CheckSerializableList<ostravix::TSerializableDateTimeList>(bytes);
  ostravix::CheckSerializableList<ostravix::TSerializableSimpleDataList<ostravix::TFuzzRecord>>(bytes);
  return 0;
}

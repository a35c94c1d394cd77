// TCommParams: the ordered block of named, typed values that carries every command and
// record, and its little-endian byte form:
//
//   version 1 (1 byte) | Count (int32) | Count entries of
//   name length N (1) | name (N) | type id (1) | value length L (uint32) | value (L)
//
// Names are looked up ignoring the case of A-Z. A block has no lock: one thread at a time,
// lookups included (a lookup may rebuild the name index).
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "core/base/exceptions.h"
#include "core/base/text_compare.h"
#include "core/base/types.h"

namespace ostravix {

// The ordinal is the type id on the wire.
enum TCommParamType : uint8_t {
  ptInvalid = 0,
  ptInteger = 1,
  ptCardinal = 2,
  ptInt64 = 3,
  ptDouble = 4,
  ptDateTime = 5,
  ptBoolean = 6,
  ptAnsiString = 7,
  ptString = 8,
  ptBytes = 9,
  ptSingle = 10,
};

constexpr size_t kMaxParamNameLength = 255;

// One named parameter. Names longer than 255 bytes are cut to their first 255.
class TCommParam {
public:
  explicit TCommParam(std::string_view name);
  virtual ~TCommParam() = default;
  TCommParam(const TCommParam&) = delete;
  TCommParam& operator=(const TCommParam&) = delete;

  virtual TCommParamType GetParamType() const { return ptInvalid; }
  // The value's length in bytes on the wire.
  virtual size_t GetDataSize() const { return 0; }
  // Copies the wire form of the value into buffer; false when it does not fit.
  virtual bool WriteData(uint8_t* /*buffer*/, size_t /*bufferSize*/) const { return false; }
  // Sets the value from size bytes of wire form; false when they cannot hold the value.
  virtual bool ReadData(const uint8_t* /*buffer*/, size_t /*size*/) { return false; }

  std::string Name;
};

// The six fixed-size classes share one shape: a value of WireT, little-endian on the wire.
template <class ValueT, class WireT, TCommParamType Type>
class TCommParamFixed : public TCommParam {
public:
  static constexpr TCommParamType kType = Type;
  TCommParamFixed(std::string_view name, ValueT data) : TCommParam(name), Data(data) {}

  TCommParamType GetParamType() const override { return Type; }
  size_t GetDataSize() const override { return sizeof(WireT); }
  bool WriteData(uint8_t* buffer, size_t bufferSize) const override;
  bool ReadData(const uint8_t* buffer, size_t size) override;

  ValueT Data;
};

class TCommParamInteger : public TCommParamFixed<int32_t, int32_t, ptInteger> {
public:
  using TCommParamFixed::TCommParamFixed;
};
class TCommParamCardinal : public TCommParamFixed<uint32_t, uint32_t, ptCardinal> {
public:
  using TCommParamFixed::TCommParamFixed;
};
class TCommParamInt64 : public TCommParamFixed<int64_t, int64_t, ptInt64> {
public:
  using TCommParamFixed::TCommParamFixed;
};
class TCommParamDouble : public TCommParamFixed<double, double, ptDouble> {
public:
  using TCommParamFixed::TCommParamFixed;
};
class TCommParamDateTime : public TCommParamFixed<TDateTime, double, ptDateTime> {
public:
  using TCommParamFixed::TCommParamFixed;
};
class TCommParamSingle : public TCommParamFixed<float, float, ptSingle> {
public:
  using TCommParamFixed::TCommParamFixed;
};

// One byte: 1 is True; any other byte reads as False.
class TCommParamBoolean : public TCommParam {
public:
  static constexpr TCommParamType kType = ptBoolean;
  TCommParamBoolean(std::string_view name, bool data) : TCommParam(name), Data(data) {}
  TCommParamType GetParamType() const override { return ptBoolean; }
  size_t GetDataSize() const override { return 1; }
  bool WriteData(uint8_t* buffer, size_t bufferSize) const override;
  bool ReadData(const uint8_t* buffer, size_t size) override;

  bool Data;
};

class TCommParamAnsiString : public TCommParam {
public:
  static constexpr TCommParamType kType = ptAnsiString;
  TCommParamAnsiString(std::string_view name, AnsiString data)
      : TCommParam(name), Data(std::move(data)) {}
  TCommParamType GetParamType() const override { return ptAnsiString; }
  size_t GetDataSize() const override { return Data.size(); }
  bool WriteData(uint8_t* buffer, size_t bufferSize) const override;
  bool ReadData(const uint8_t* buffer, size_t size) override;

  AnsiString Data;
};

// UTF-8 text. Ill-formed input (from the constructor or the wire) is kept with U+FFFD in
// place of each bad sequence, so the value always re-encodes as valid UTF-8.
class TCommParamString : public TCommParam {
public:
  static constexpr TCommParamType kType = ptString;
  TCommParamString(std::string_view name, std::string_view data);
  TCommParamType GetParamType() const override { return ptString; }
  size_t GetDataSize() const override { return Data.size(); }
  bool WriteData(uint8_t* buffer, size_t bufferSize) const override;
  bool ReadData(const uint8_t* buffer, size_t size) override;

  String Data;
};

// Raw bytes. The value is either owned or, after TCommParams::DeserializeBorrowed, a view
// into the caller's memory (no copy of a video frame on the receive path).
class TCommParamBytes : public TCommParam {
public:
  static constexpr TCommParamType kType = ptBytes;
  TCommParamBytes(std::string_view name, TBytes data);
  TCommParamBytes(std::string_view name, std::span<const uint8_t> data);
  TCommParamType GetParamType() const override { return ptBytes; }
  size_t GetDataSize() const override { return size_; }
  bool WriteData(uint8_t* buffer, size_t bufferSize) const override;
  bool ReadData(const uint8_t* buffer, size_t size) override;

  std::span<const uint8_t> Data() const { return {data_, size_}; }
  // Makes the value refer to memory owned by someone else.
  void Borrow(const uint8_t* buffer, size_t size);

private:
  TBytes owned_;
  const uint8_t* data_ = nullptr;
  size_t size_ = 0;
};

class TCommParams {
public:
  TCommParams() = default;
  ~TCommParams() = default;
  TCommParams(const TCommParams&) = delete;
  TCommParams& operator=(const TCommParams&) = delete;
  TCommParams(TCommParams&&) = default;
  TCommParams& operator=(TCommParams&&) = default;

  void ClearParams();
  int GetCount() const { return static_cast<int>(params_.size()); }
  // The parameter at a list position (insertion order).
  const TCommParam& GetParam(int index) const { return *params_.at(static_cast<size_t>(index)); }

  void CreateIntegerParam(std::string_view name, int32_t value);
  void CreateCardinalParam(std::string_view name, uint32_t value);
  void CreateInt64Param(std::string_view name, int64_t value);
  void CreateSingleParam(std::string_view name, float value);
  void CreateDoubleParam(std::string_view name, double value);
  void CreateDateTimeParam(std::string_view name, TDateTime value);
  void CreateBooleanParam(std::string_view name, bool value);
  void CreateAnsiStringParam(std::string_view name, AnsiString value);
  void CreateStringParam(std::string_view name, std::string_view value);
  void CreateBytesParam(std::string_view name, TBytes value);
  void CreateBytesParam(std::string_view name, std::span<const uint8_t> value);

  // Appends; a second parameter of an existing name is appended all the same.
  void AddParam(std::unique_ptr<TCommParam> param);

  // The parameter of that name (A-Z case ignored) or nullptr. Raises EDuplicateParam while
  // the block holds two names equal ignoring case.
  TCommParam* LocateParam(std::string_view name);
  bool ParamExists(std::string_view name) { return LocateParam(name) != nullptr; }

  // Typed reads: the parameter must exist and be of exactly the method's class. Otherwise
  // the default when useDefaultOnException, else EParamNotFound / EInvalidParamType.
  int32_t ReadIntegerParam(std::string_view name, bool useDefaultOnException = false, int32_t defaultValue = 0);
  uint32_t ReadCardinalParam(std::string_view name, bool useDefaultOnException = false, uint32_t defaultValue = 0);
  int64_t ReadInt64Param(std::string_view name, bool useDefaultOnException = false, int64_t defaultValue = 0);
  float ReadSingleParam(std::string_view name, bool useDefaultOnException = false, float defaultValue = 0);
  double ReadDoubleParam(std::string_view name, bool useDefaultOnException = false, double defaultValue = 0);
  TDateTime ReadDateTimeParam(std::string_view name, bool useDefaultOnException = false, TDateTime defaultValue = {});
  bool ReadBooleanParam(std::string_view name, bool useDefaultOnException = false, bool defaultValue = false);
  AnsiString ReadAnsiStringParam(std::string_view name, bool useDefaultOnException = false, const AnsiString& defaultValue = {});
  String ReadStringParam(std::string_view name, bool useDefaultOnException = false, std::string_view defaultValue = {});
  TBytes ReadBytesParam(std::string_view name, bool useDefaultOnException = false, const TBytes& defaultValue = {});
  // The bytes without a copy; valid while this block and, after DeserializeBorrowed, the
  // source memory live unchanged.
  std::span<const uint8_t> ReadBytesView(std::string_view name, bool useDefaultOnException = false);

  // The byte form, built once and kept until the list changes.
  const TBytes& Serialize();
  // Size of the byte form, and the byte form written straight into out (which must hold
  // GetSerializedSize() bytes): lets a frame encoder avoid a second copy.
  size_t GetSerializedSize() const;
  void SerializeInto(uint8_t* out) const;
  // A byte form of its own for the caller, leaving the cache alone (temporary blocks).
  TBytes ToBytes() const;

  // Replaces the content with the block in data. All or nothing: false leaves it empty.
  // A block whose count exceeds what is left of the thread's open TParamBudget is false
  // before anything is read (param_budget.h).
  bool Deserialize(const uint8_t* data, size_t len);
  bool Deserialize(const TBytes& data) { return Deserialize(data.data(), data.size()); }
  // As Deserialize, but Bytes values refer into data instead of copying it: data must stay
  // unchanged while they are read.
  bool DeserializeBorrowed(const uint8_t* data, size_t len);
  // The entries that lie whole at the start of a block cut short (the kept start of a
  // frame whose rest was dropped), up to its Count: as many as are complete, and none past
  // the first that is not. False, leaving it empty, when the block's header does not read.
  bool DeserializeLeading(const uint8_t* data, size_t len);

  // The longest value among the entries of that name (A-Z case ignored) in the serialized
  // block in data, whatever their types, as it lies there; empty when there is none, or
  // when the block announces more than maxEntries entries (its reader refuses it then).
  // Walks the entries without reading any value, so its cost does not grow with their
  // sizes: a reader may judge a value's size before the block is decoded (which copies
  // each text).
  static std::span<const uint8_t> LongestRawValue(const uint8_t* data, size_t len, std::string_view name,
                                                  uint64_t maxEntries);

  // Appends "." to a non-empty prefix when dotted names are on; they are off in every block
  // this system makes, so nested names are plain concatenations.
  void DottedParamPrefix(std::string& prefix) const;
  bool DottedNames = false;

private:
  template <class P>
  P* LocateTyped(std::string_view name, bool useDefaultOnException);
  void Changed();
  void RebuildIndex();
  // Blocks this small are searched in order: building a hash index costs more than the
  // few comparisons a command's load makes.
  static constexpr size_t kIndexFrom = 16;
  bool DeserializeImpl(const uint8_t* data, size_t len, bool borrow, bool leading = false);

  std::vector<std::unique_ptr<TCommParam>> params_;
  std::unordered_map<std::string_view, TCommParam*, TextNoCaseHash, TextNoCaseEqual> index_;
  bool indexValid_ = true;
  TBytes cache_;
  bool cacheValid_ = false;
};

}  // namespace ostravix

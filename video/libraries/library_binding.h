// The binding of one optional outside library: its module handle, one procedure variable
// per entry point, the load-time requirements, and a query whether it is loaded.
//
// Entry points are declared once, as an X-macro list of (type, exported name) pairs, and
// become the members of an entries record (see video/libraries/mxpeg_library.h):
//
//   #define QRV_CODEC_MXPEG_ENTRIES(X) X(TCodecCreateDecoder, MxPEGCreateDecoder) ...
//   struct TCodecMxPEGEntries { QRV_ENTRY_LIST(QRV_CODEC_MXPEG_ENTRIES) };
//
// A load never raises and reports nothing. A library that is missing, fails its version
// gate or lacks a required entry point is freed at once, and every procedure variable of
// its binding is null again: nothing of it stays callable.
//
// Process-wide bindings are loaded on the thread that starts the process, before any user
// exists; afterwards they are only read. A binding object itself is not locked.
#pragma once

#include <cstdint>
#include <type_traits>
#include <utility>

#include "core/base/fpu_control.h"
#include "core/base/library_version_gate.h"
#include "core/base/module_info.h"
#include "core/base/types.h"

namespace ostravix {

// An entry point that the system binds but never calls through its binding.
using TOutsideProc = void (*)();

#define QRV_DECLARE_ENTRY(type, name) type name = nullptr;
#define QRV_VISIT_ENTRY(type, name) visit(#name, self.name);
// The members of an entries record and its walk over (exported name, member).
#define QRV_ENTRY_LIST(LIST)                           \
  LIST(QRV_DECLARE_ENTRY)                              \
  template <class Self, class Visit>                   \
  static void ForEachEntry(Self& self, Visit&& visit) { \
    LIST(QRV_VISIT_ENTRY)                              \
  }
// The version pair as the Parts bind it.
#define QRV_VERSION_ENTRIES(X)     \
  X(TGetVersionProc, GetMajorVersion)  \
  X(TGetVersionProc, GetMinorVersion)  \
  X(TGetVersionProc, GetBugfixVersion)

enum class TLibraryGate {
  None,
  // GetMajorVersion must answer Major and GetMinorVersion at least MinMinor.
  Required,
  // The same, but only when the library exports GetMajorVersion.
  Optional,
};

// Whether every entry point of the record is bound.
template <class Entries>
bool AllEntriesBound(const Entries& entries) {
  bool all = true;
  Entries::ForEachEntry(entries, [&](const char*, auto proc) { all = all && proc != nullptr; });
  return all;
}

// What a library must satisfy to stay loaded, and how it is found.
template <class Entries>
struct TLibrarySpec {
  using EntriesType = Entries;
  // As the system names it ("QRV32CodecH264.dll", "Fisheye\32bit\X.dll"): looked for in
  // the program folder, then by the system's search path (see core/module_info.h).
  const char* FileName = "";
  // A name given to the system's search path as it is, never looked for in the program
  // folder (a system library known by its soname).
  bool SystemLibrary = false;
  // The load runs with every floating-point exception masked.
  bool MaskFPU = false;
  TLibraryGate Gate = TLibraryGate::None;
  int32_t Major = 0;
  int32_t MinMinor = 0;
  // Runs after a successful load, before the entry points are bound.
  void (*BeforeBind)() = nullptr;
  // Runs after binding and the gate: false frees the library.
  bool (*Accept)(const Entries&) = nullptr;
};

template <class Entries>
class TLibraryBinding {
public:
  explicit TLibraryBinding(const TLibrarySpec<Entries>& spec) : spec_(spec) {}
  ~TLibraryBinding() { Free(); }
  TLibraryBinding(const TLibraryBinding&) = delete;
  TLibraryBinding& operator=(const TLibraryBinding&) = delete;

  // Loads the library under its own name; false when it is absent afterwards.
  bool Load() { return Load(spec_.FileName); }
  // Loads the library from another file with the same requirements (a stand-in). A loaded
  // binding is freed first.
  bool Load(const String& fileName);
  // Clears every entry point, then unloads the library.
  void Free();

  bool Loaded() const { return handle_ != nullptr; }
  HMODULE Handle() const { return handle_; }
  const Entries& Procs() const { return entries_; }
  const TLibrarySpec<Entries>& Spec() const { return spec_; }

  // Exchanges the loaded state of two bindings of one library (lets tests stand a binding
  // of their own in for the process-wide one).
  void Swap(TLibraryBinding& other) noexcept {
    std::swap(handle_, other.handle_);
    std::swap(entries_, other.entries_);
  }

private:
  HMODULE Open(const String& fileName) const;
  bool PassesGate();

  TLibrarySpec<Entries> spec_;
  HMODULE handle_ = nullptr;
  Entries entries_;
};

template <class Entries>
HMODULE TLibraryBinding<Entries>::Open(const String& fileName) const {
  if (spec_.SystemLibrary) return OpenSharedLibrary(fileName);
  return LoadLibraryFromAppFolder(fileName);
}

template <class Entries>
bool TLibraryBinding<Entries>::PassesGate() {
  switch (spec_.Gate) {
    case TLibraryGate::Required:
      return RequireLibraryVersion(handle_, spec_.Major, spec_.MinMinor);
    case TLibraryGate::Optional:
      return CheckOptionalLibraryVersion(handle_, spec_.Major, spec_.MinMinor);
    case TLibraryGate::None:
      break;
  }
  return true;
}

template <class Entries>
bool TLibraryBinding<Entries>::Load(const String& fileName) {
  Free();
  if (spec_.MaskFPU) {
    ScopedFPUExceptionMask mask;
    handle_ = Open(fileName);
  } else {
    handle_ = Open(fileName);
  }
  if (!handle_) return false;
  if (spec_.BeforeBind) spec_.BeforeBind();
  Entries::ForEachEntry(entries_, [&](const char* name, auto& proc) {
    proc = reinterpret_cast<std::remove_reference_t<decltype(proc)>>(GetProcAddress(handle_, name));
  });
  if (!PassesGate() || (spec_.Accept && !spec_.Accept(entries_))) Free();
  return Loaded();
}

template <class Entries>
void TLibraryBinding<Entries>::Free() {
  entries_ = Entries();
  if (!handle_) return;
  FreeLibraryAndNil(handle_);
  handle_ = nullptr;  // absent even when the unload failed
}

// The process-wide binding of the library that Spec describes, made on first use. It lives
// until the process ends: no static destructor unloads a library that a late user might
// still call into.
template <const auto& Spec>
auto& ProcessBinding() {
  using Binding = TLibraryBinding<typename std::remove_cvref_t<decltype(Spec)>::EntriesType>;
  static Binding& binding = *new Binding(Spec);
  return binding;
}

}  // namespace ostravix

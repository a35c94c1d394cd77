/*
 * Implements the two file-backed hives on top of the text format that ParseHive and FormatHive
 * read and write. Readers go through ReadHive, which compares the file's stat identity with the
 * state cached for that hive under the cache lock, and parses the file again only when they
 * differ. Every change goes through ChangeHive: the per-hive mutex, then flock on "<hive>.lock", a
 * fresh read and parse, a callback on the root key, and on Changed a write to "<hive>.tmp" renamed
 * over the hive, after which the written tree primes the cache. Registry objects hold only a root,
 * an open flag and a path, and look the key up again on every call.
 */
#include "platform/registry.h"

#include <fcntl.h>
#include <pwd.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>
#include <mutex>
#include <unordered_set>

namespace ostravix {
namespace {

// Per-hive flag, indexed by int(HKEY): LocalMachine is 0 and CurrentUser is 1. Only
// SetHiveReadOnlyForTesting sets it; ChangeHive and IsHiveWritable refuse while it is set.
std::atomic<bool> gReadOnly[2];

// One mutex per hive, indexed like gReadOnly. It orders this process's changes of a hive before
// each takes the file lock, so every change takes the two locks in the same order.
std::mutex& HiveMutex(HKEY hive) {
  static std::mutex mutexes[2];
  return mutexes[int(hive)];
}

// An unset variable reads as an empty string, so callers treat unset and empty alike.
std::string Env(const char* name) {
  const char* v = std::getenv(name);
  return v ? v : "";
}

// HOME wins when it is set and not empty. Otherwise the password database is asked; any failure of
// getpwuid_r, a buffer too small for the entry included, gives an empty string.
std::string HomeFolder() {
  std::string home = Env("HOME");
  if (!home.empty()) return home;
  passwd pw{};
  passwd* found = nullptr;
  char buf[4096];
  if (getpwuid_r(getuid(), &pw, buf, sizeof buf, &found) == 0 && found && found->pw_dir) return found->pw_dir;
  return "";
}

// Everything before the last slash, e.g. "/a/b/HKCU.reg" gives "/a/b". With no slash, rfind gives
// npos and the whole path comes back.
std::string FolderOf(const std::string& path) { return path.substr(0, path.rfind('/')); }

// mkdir -p; new folders are private to the user.
bool MakeFolders(const std::string& dir) {
  struct stat st {};
  // An existing path succeeds only when it is a directory; a plain file of that name fails.
  if (stat(dir.c_str(), &st) == 0) return S_ISDIR(st.st_mode);
  const size_t slash = dir.rfind('/');
  // Parents are made first, recursively: "/a/b" makes "/a", then "/a/b". A slash at index 0 stops
  // the recursion at the file system root.
  if (slash != std::string::npos && slash > 0 && !MakeFolders(dir.substr(0, slash))) return false;
  // EEXIST counts as success because another thread or process may create the folder between the
  // stat and the mkdir. The 0700 mode is still narrowed by the umask.
  return mkdir(dir.c_str(), 0700) == 0 || errno == EEXIST;
}

// What tells one state of a hive file from another. Timestamps count in nanoseconds (as
// far as the file system keeps them), so a rewrite within the same second is noticed.
struct HiveFileState {
  // False for a missing file, so two states of a missing file compare equal and a missing hive
  // stays cached.
  bool exists = false;
  // A rename over the hive brings a new inode, so a replacement is noticed even when size and
  // times match.
  dev_t device = 0;
  ino_t inode = 0;
  off_t size = 0;
  timespec modified{}, changed{};

  static HiveFileState Of(const struct stat& st) {
    return {true, st.st_dev, st.st_ino, st.st_size, st.st_mtim, st.st_ctim};
  }
  // Every field must match; timestamps compare both seconds and nanoseconds.
  bool operator==(const HiveFileState& o) const {
    const auto same = [](const timespec& a, const timespec& b) {
      return a.tv_sec == b.tv_sec && a.tv_nsec == b.tv_nsec;
    };
    return exists == o.exists && device == o.device && inode == o.inode && size == o.size &&
           same(modified, o.modified) && same(changed, o.changed);
  }
};

// 0, or the errno of the failure (ENOENT for a missing file). state is the file's as read.
int ReadWholeFile(const std::string& path, std::string& out, HiveFileState& state) {
  out.clear();
  // Reset first, so a failed open leaves exists false.
  state = {};
  const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return errno;
  struct stat st {};
  // Taken from the open descriptor, so it describes the very file the text is read from, even if
  // the path is renamed over meanwhile. A failed fstat leaves the empty state.
  if (fstat(fd, &st) == 0) state = HiveFileState::Of(st);
  char buf[16384];
  for (;;) {
    const ssize_t n = read(fd, buf, sizeof buf);
    // An interrupted read is tried again.
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      // Zero is the end of the file and gives 0. On an error, errno is saved before close, which
      // may change it.
      const int err = n < 0 ? errno : 0;
      close(fd);
      return err;
    }
    out.append(buf, size_t(n));
  }
}

// Each line the store cannot read is reported once per process, not on every load of the
// hive or write to it.
void ReportBadLines(const std::string& path, const std::vector<RegBadLine>& badLines) {
  struct Reported {
    std::mutex lock;
    std::unordered_set<std::string> lines;  // hive path and a hash of the line
  };
  static auto& reported = *new Reported;  // never destroyed: readers may ask at exit
  std::lock_guard guard(reported.lock);
  for (const RegBadLine& bad : badLines) {
    // Keyed by hive path and a hash of the text, not by line number, so a line that only moves
    // within the file is not reported again. Lines already reported are skipped.
    if (!reported.lines.insert(path + '\n' + std::to_string(std::hash<std::string>()(bad.Text))).second) continue;
    // Too deep a header gets its own message naming the depth limit.
    if (bad.Why == RegBadLine::TooDeep) {
      std::fprintf(stderr, "registry: %s line %zu: key nested deeper than %zu levels, refused; kept as it stands\n",
                   path.c_str(), bad.Line, kMaxRegKeyDepth);
    } else {
      std::fprintf(stderr, "registry: %s line %zu cannot be read; kept as it stands\n", path.c_str(), bad.Line);
    }
  }
}

// The parsed hive of each root, shared by every reader until its file changes.
struct HiveCache {
  // Guards the three fields below; ReadHive holds it across the stat, read and parse.
  std::mutex lock;
  // Kept because RegistryHivePath depends on environment variables, so a tree cached from another
  // path is not handed out.
  std::string path;
  HiveFileState state;
  std::shared_ptr<const RegHive> hive;  // nullptr: nothing kept
};

// Indexed by int(hive), like gReadOnly.
HiveCache& CacheOf(HKEY hive) {
  static auto* caches = new HiveCache[2];  // never destroyed: readers may ask at exit
  return caches[int(hive)];
}

// One shared empty hive, returned when there is no path or the file cannot be read. It is never
// destroyed, so it outlives static destruction.
const std::shared_ptr<const RegHive>& EmptyHive() {
  static const auto& empty = *new std::shared_ptr<const RegHive>(std::make_shared<RegHive>());
  return empty;
}

// Stores the tree a writer has just written, with the state of the file as written. The next
// ReadHive then finds the state unchanged and returns this tree without parsing.
void KeepParsedHive(HKEY hive, const std::string& path, const HiveFileState& state,
                    std::shared_ptr<const RegHive> parsed) {
  HiveCache& cache = CacheOf(hive);
  std::lock_guard guard(cache.lock);
  cache.path = path;
  cache.state = state;
  cache.hive = std::move(parsed);
}

// Loops because write may take fewer bytes than asked. A zero return counts as failure so the loop
// cannot spin.
bool WriteAll(int fd, std::string_view data) {
  while (!data.empty()) {
    const ssize_t n = write(fd, data.data(), data.size());
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    data.remove_prefix(size_t(n));
  }
  return true;
}

// fsync on the directory makes the rename itself durable, not just the file's contents.
bool SyncFolder(const std::string& dir) {
  const int fd = open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return false;
  const bool ok = fsync(fd) == 0;
  close(fd);
  return ok;
}

// Replaces the hive file with text: a private temporary file, synced, renamed over the
// hive, then the folder synced. A hive that exists keeps its owner and mode. state is the
// new file's once it is in place.
bool ReplaceHiveFile(const std::string& path, const std::string& text, HiveFileState& state) {
  // One fixed temporary name per hive. ReplaceHiveFile is called only from ChangeHive under both
  // locks, so two writers never share it.
  const std::string tmp = path + ".tmp";
  // O_TRUNC drops what an earlier failed attempt left; O_NOFOLLOW refuses a symbolic link at the
  // temporary name; 0600 is the mode of a new hive.
  const int fd = open(tmp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOFOLLOW, 0600);
  if (fd < 0) return false;
  struct stat st {};
  // The old hive's owner and permission bits are copied. Failures are ignored, so a hive that
  // cannot take its old owner is still written.
  if (stat(path.c_str(), &st) == 0) {
    (void)!fchown(fd, st.st_uid, st.st_gid);
    (void)!fchmod(fd, st.st_mode & 07777);
  }
  // Data reach the disk before the rename, so after a crash the path holds either the old hive or
  // the complete new one.
  bool ok = WriteAll(fd, text) && fsync(fd) == 0 && rename(tmp.c_str(), path.c_str()) == 0;
  // After the rename, which changes the file's ctime.
  if (ok && fstat(fd, &st) == 0) state = HiveFileState::Of(st);
  // close can report a deferred write error, so its result counts too.
  ok = close(fd) == 0 && ok;
  if (!ok) {
    // The hive is replaced only when the rename succeeded; otherwise the temporary file is
    // removed.
    unlink(tmp.c_str());
    return false;
  }
  // Returns false when the folder cannot be synced, even though the new hive is already in place.
  return SyncFolder(FolderOf(path));
}

// flock() on "<hive>.lock" for the lifetime of the object.
class HiveFileLock {
public:
  // The lock is on a separate file because the hive is replaced by rename: a lock on the hive's
  // inode would stay on the old file.
  explicit HiveFileLock(const std::string& hivePath) {
    fd_ = open((hivePath + ".lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd_ < 0) return;
    // Blocks until the lock is exclusive. EINTR is retried; any other error leaves Locked() false.
    while (flock(fd_, LOCK_EX) != 0) {
      if (errno != EINTR) {
        close(fd_);
        fd_ = -1;
        return;
      }
    }
  }
  ~HiveFileLock() {
    if (fd_ >= 0) close(fd_);  // closing releases the lock
  }
  HiveFileLock(const HiveFileLock&) = delete;
  HiveFileLock& operator=(const HiveFileLock&) = delete;
  bool Locked() const { return fd_ >= 0; }

private:
  int fd_ = -1;
};

// Failed refuses the change; Unchanged succeeds without writing; Changed writes the hive back.
enum class Change { Failed, Unchanged, Changed };

// One change of a hive under both locks: read, change, write back when changed. The file
// is read again here whatever is kept in memory, so another process's change is never lost.
bool ChangeHive(HKEY hive, const std::function<Change(RegKey&)>& change) {
  // The test flag is checked before any lock is taken.
  if (gReadOnly[int(hive)].load()) return false;
  const std::string path = RegistryHivePath(hive);
  if (path.empty()) return false;
  // The mutex comes before the file lock, the same order for every change.
  std::lock_guard<std::mutex> guard(HiveMutex(hive));
  // The folder must exist before the lock file can be created in it.
  if (!MakeFolders(FolderOf(path))) return false;
  HiveFileLock lock(path);
  if (!lock.Locked()) return false;
  std::string text;
  HiveFileState state;
  // A missing file (ENOENT) parses as an empty hive.
  const int err = ReadWholeFile(path, text, state);
  if (err != 0 && err != ENOENT) return false;  // writing now would lose what we cannot read
  std::vector<RegBadLine> badLines;
  // Unreadable lines go into the tree as kept text, so the rewrite below writes them back as they
  // stood.
  auto changed = std::make_shared<RegHive>(ParseHive(text, HiveName(hive), &badLines));
  ReportBadLines(path, badLines);
  const Change result = change(changed->Root);
  // Unchanged returns true without touching the file; Failed returns false.
  if (result != Change::Changed) return result == Change::Unchanged;
  HiveFileState written;
  const bool ok = ReplaceHiveFile(path, FormatHive(*changed, HiveName(hive)), written);
  // written.exists is set only after the rename, so the cache is updated whenever the new file is
  // in place, even when the folder sync failed.
  if (written.exists) KeepParsedHive(hive, path, written, std::move(changed));
  return ok;
}

// The parent of the key at path, and the key's own name; nullptr when either is missing.
RegKey* FindParent(RegKey& root, std::string_view path, std::string& name) {
  std::vector<std::string> names;
  if (!SplitKeyPath(path, names) || names.empty()) return nullptr;
  name = names.back();
  RegKey* parent = &root;
  for (size_t i = 0; i + 1 < names.size() && parent; ++i) parent = parent->FindSubKey(names[i]);
  return parent && parent->FindSubKey(name) ? parent : nullptr;
}

// Prefix match of names, case-insensitive: ["A","B"] is inside ["a"]. Equal paths lie inside each
// other, and the empty root path contains every path.
bool IsInside(const std::vector<std::string>& inner, const std::vector<std::string>& outer) {
  if (inner.size() < outer.size()) return false;
  for (size_t i = 0; i < outer.size(); ++i)
    if (!SameRegName(inner[i], outer[i])) return false;
  return true;
}

}  // namespace

// Any value other than LocalMachine names the current user's hive.
const char* HiveName(HKEY hive) {
  return hive == HKEY_LOCAL_MACHINE ? "HKEY_LOCAL_MACHINE" : "HKEY_CURRENT_USER";
}

// OSTRAVIX_REGISTRY_DIR serves both hives. Otherwise HKLM has a fixed path, and HKCU uses
// XDG_CONFIG_HOME only when it is absolute, e.g. "cfg" is ignored in favour of HOME/.config. With
// no home, the path is empty.
std::string RegistryHivePath(HKEY hive) {
  const char* file = hive == HKEY_LOCAL_MACHINE ? "HKLM.reg" : "HKCU.reg";
  const std::string dir = Env("OSTRAVIX_REGISTRY_DIR");
  if (!dir.empty()) return dir + "/" + file;
  if (hive == HKEY_LOCAL_MACHINE) return "/var/lib/ostravix/registry/HKLM.reg";
  std::string config = Env("XDG_CONFIG_HOME");
  if (config.empty() || config.front() != '/') {
    const std::string home = HomeFolder();
    if (home.empty()) return "";
    config = home + "/.config";
  }
  return config + "/ostravix/HKCU.reg";
}

bool IsHiveWritable(HKEY hive) {
  if (gReadOnly[int(hive)].load()) return false;
  const std::string path = RegistryHivePath(hive);
  if (path.empty()) return false;
  const std::string dir = FolderOf(path);
  // The folder needs write and search rights to take the temporary file, the lock file and the
  // rename.
  if (!MakeFolders(dir) || access(dir.c_str(), W_OK | X_OK) != 0) return false;
  // A missing hive file is writable when its folder is; an existing file must itself be writable.
  // access checks the real user and group IDs.
  return access(path.c_str(), F_OK) != 0 || access(path.c_str(), W_OK) == 0;
}

void SetHiveReadOnlyForTesting(HKEY hive, bool readOnly) { gReadOnly[int(hive)].store(readOnly); }

std::shared_ptr<const RegHive> ReadHive(HKEY hive) {
  const std::string path = RegistryHivePath(hive);
  // With no path there is nothing to cache; every such call gets the shared empty hive.
  if (path.empty()) return EmptyHive();
  HiveCache& cache = CacheOf(hive);
  // Held while reading, so readers that find the file changed parse it once between them.
  std::lock_guard guard(cache.lock);
  struct stat st {};
  HiveFileState now;
  if (stat(path.c_str(), &st) == 0) {
    now = HiveFileState::Of(st);
  } else if (errno != ENOENT) {
    return EmptyHive();
  }
  // The path must match too, since the environment may have moved the hive.
  if (cache.hive && cache.path == path && cache.state == now) return cache.hive;
  std::string text;
  // now is overwritten with the descriptor's state, so the stored state belongs to the text parsed
  // even if the file was replaced between the stat and the open.
  const int err = ReadWholeFile(path, text, now);
  if (err != 0 && err != ENOENT) {
    // Old contents are dropped, so the next read tries the file again instead of handing out a
    // stale tree.
    cache.hive.reset();
    return EmptyHive();
  }
  std::vector<RegBadLine> badLines;
  cache.hive = std::make_shared<const RegHive>(ParseHive(text, HiveName(hive), &badLines));
  ReportBadLines(path, badLines);
  cache.path = path;
  cache.state = now;
  return cache.hive;
}

// The open path belongs to the old hive, so the key is closed.
void Registry::SetRootKey(HKEY root) {
  CloseKey();
  root_ = root;
}

bool Registry::OpenKey(std::string_view path, bool canCreate) {
  CloseKey();
  std::vector<std::string> names;
  // A malformed path fails before any hive is read or changed.
  if (!SplitKeyPath(path, names)) return false;
  bool ok;
  if (canCreate) {
    // A key that exists needs no change of the hive, only the right to make one.
    ok = IsHiveWritable(root_) && (FindKey(ReadHive(root_)->Root, path) || ChangeHive(root_, [&](RegKey& hive) {
           // Checked again under the locks, since another writer may have made the key after
           // ReadHive. Unchanged makes ChangeHive return true without rewriting.
           if (FindKey(hive, path)) return Change::Unchanged;
           RegKey* key = &hive;
           // SubKey creates each missing level on the way down.
           for (const std::string& name : names) key = &key->SubKey(name);
           return Change::Changed;
         }));
  } else {
    ok = FindKey(ReadHive(root_)->Root, path) != nullptr;
  }
  // Opening only records the path. Each later call looks the key up again, so if another writer
  // deletes it, reads come back empty and writes fail.
  if (ok) {
    open_ = true;
    path_ = std::string(path);
  }
  return ok;
}

void Registry::CloseKey() {
  open_ = false;
  path_.clear();
}

bool Registry::KeyExists(std::string_view path) const { return FindKey(ReadHive(root_)->Root, path) != nullptr; }

bool Registry::DeleteKey(std::string_view path) {
  return ChangeHive(root_, [&](RegKey& hive) {
    std::string name;
    // FindParent fails for the root and for a missing key; names match regardless of ASCII case.
    RegKey* parent = FindParent(hive, path, name);
    return parent && parent->DeleteSubKey(name) ? Change::Changed : Change::Failed;
  });
}

bool Registry::MoveKey(std::string_view source, std::string_view destination) {
  std::vector<std::string> from, to;
  if (!SplitKeyPath(source, from) || !SplitKeyPath(destination, to) || IsInside(from, to) || IsInside(to, from))
    return false;
  if (!KeyExists(source)) return false;  // nothing to move: leave the hive untouched
  return ChangeHive(root_, [&](RegKey& hive) {
    const RegKey* found = FindKey(hive, source);
    // found sits at level to.size() once moved, and its deepest descendant at to.size() + Depth().
    // E.g. 3 names and subkeys 2 deep give 5 levels, which must not exceed kMaxRegKeyDepth.
    if (!found || to.size() + found->Depth() > kMaxRegKeyDepth) return Change::Failed;
    // Copied before the target is made, because SubKey may grow the vector that holds found and
    // move it.
    const RegKey copy = *found;
    RegKey* target = &hive;
    for (const std::string& name : to) target = &target->SubKey(name);
    // Values already at the target with the same name are replaced; other values and subkeys stay.
    target->MergeFrom(copy);
    std::string name;
    // The source is still there: making the destination, which neither contains nor lies inside
    // it, does not remove it.
    FindParent(hive, source, name)->DeleteSubKey(name);
    return Change::Changed;
  });
}

// Looks the open path up in the given snapshot; nothing open gives nullptr.
const RegKey* Registry::FindOpenKey(const RegHive& hive) const { return open_ ? FindKey(hive.Root, path_) : nullptr; }

bool Registry::ValueExists(std::string_view name) const { return ReadValue(name).has_value(); }

std::optional<RegValue> Registry::ReadValue(std::string_view name) const {
  if (!open_) return std::nullopt;
  // The shared pointer keeps this snapshot alive while the key pointer is in use; the value is
  // then returned as a copy.
  const auto hive = ReadHive(root_);
  const RegKey* key = FindOpenKey(*hive);
  const RegValue* value = key ? key->FindValue(name) : nullptr;
  if (!value) return std::nullopt;
  return *value;
}

std::optional<std::string> Registry::ReadString(std::string_view name) const {
  auto v = ReadValue(name);
  if (!v || (v->Type != RegValueType::String && v->Type != RegValueType::ExpandString)) return std::nullopt;
  return std::move(v->Data);
}

std::optional<int32_t> Registry::ReadInteger(std::string_view name) const {
  const auto v = ReadValue(name);
  if (!v || v->Type != RegValueType::DWord || v->Data.size() != 4) return std::nullopt;
  const auto b = [&](int i) { return uint32_t(uint8_t(v->Data[size_t(i)])); };
  // Little-endian: bytes 01 00 00 80 give 0x80000001, which reads as a negative int32.
  return int32_t(b(0) | b(1) << 8 | b(2) << 16 | b(3) << 24);
}

std::vector<std::string> Registry::GetValueNames() const {
  std::vector<std::string> names;
  const auto hive = ReadHive(root_);
  // An unopened or vanished key yields no names.
  if (const RegKey* key = FindOpenKey(*hive))
    for (const RegValue& v : key->Values) names.push_back(v.Name);
  return names;
}

std::vector<std::string> Registry::GetKeyNames() const {
  std::vector<std::string> names;
  const auto hive = ReadHive(root_);
  if (const RegKey* key = FindOpenKey(*hive))
    for (const RegKey& k : key->SubKeys) names.push_back(k.Name);
  return names;
}

bool Registry::WriteValue(const RegValue& value) {
  // The name is checked before any lock is taken.
  if (!open_ || !IsValidValueName(value.Name)) return false;
  return ChangeHive(root_, [&](RegKey& hive) {
    RegKey* key = FindKey(hive, path_);
    if (!key) return Change::Failed;
    const RegValue* old = key->FindValue(value.Name);
    // An equal value needs no rewrite: ChangeHive returns true and the file stays untouched.
    if (old && old->Type == value.Type && old->Data == value.Data) return Change::Unchanged;
    key->SetValue(value);
    return Change::Changed;
  });
}

bool Registry::WriteString(std::string_view name, std::string_view value) {
  return WriteValue({std::string(name), RegValueType::String, std::string(value)});
}

bool Registry::WriteExpandString(std::string_view name, std::string_view value) {
  return WriteValue({std::string(name), RegValueType::ExpandString, std::string(value)});
}

bool Registry::WriteInteger(std::string_view name, int32_t value) {
  const auto u = uint32_t(value);
  // Stored little-endian, e.g. -2 becomes fe ff ff ff.
  return WriteValue({std::string(name), RegValueType::DWord, {char(u), char(u >> 8), char(u >> 16), char(u >> 24)}});
}

bool Registry::DeleteValue(std::string_view name) {
  if (!open_) return false;
  return ChangeHive(root_, [&](RegKey& hive) {
    RegKey* key = FindKey(hive, path_);
    // Failed when the key or the value is missing, so the call returns false.
    return key && key->DeleteValue(name) ? Change::Changed : Change::Failed;
  });
}

}  // namespace ostravix

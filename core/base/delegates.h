// Multicast delegates: a list of handlers of one procedure type, called in list order.
//
// A handler is a free procedure or a method of an object; two handlers are equal when they
// are the same procedure, or the same method of the same object, so a handler is in a list
// at most once. Handlers may add and remove handlers while a notification runs: every live
// enumerator is told of changes at or before its position, so no other handler is skipped
// or called twice. Copies of a delegate share one handler list, created on first use.
// Not thread-safe: the owner serializes use.
#pragma once

#include <algorithm>
#include <cstring>
#include <memory>
#include <vector>

#include "core/base/list_errors.h"

namespace ostravix {

template <class... Args>
class TDelegateHandler {
public:
  using TProcedure = void (*)(Args...);

  // Implicit, so a procedure can be passed wherever a handler is expected.
  TDelegateHandler(TProcedure procedure) : invoke_(&InvokeProcedure) {
    Store(procedure);
  }
  template <class C>
  TDelegateHandler(C* object, void (C::*method)(Args...)) : object_(object), invoke_(&InvokeMethod<C>) {
    Store(method);
  }

  void operator()(Args... args) const { invoke_(*this, args...); }

  friend bool operator==(const TDelegateHandler& a, const TDelegateHandler& b) {
    return a.invoke_ == b.invoke_ && a.object_ == b.object_ &&
           std::memcmp(a.target_, b.target_, sizeof(a.target_)) == 0;
  }

private:
  struct AnyClass;
  using AnyMethod = void (AnyClass::*)();
  using Invoker = void (*)(const TDelegateHandler&, Args...);

  template <class P>
  void Store(P target) {
    static_assert(sizeof(P) <= sizeof(target_), "handler target does not fit");
    std::memcpy(target_, &target, sizeof(P));
  }
  template <class P>
  P Load() const {
    P target;
    std::memcpy(&target, target_, sizeof(P));
    return target;
  }

  static void InvokeProcedure(const TDelegateHandler& h, Args... args) { h.Load<TProcedure>()(args...); }
  template <class C>
  static void InvokeMethod(const TDelegateHandler& h, Args... args) {
    (static_cast<C*>(h.object_)->*h.Load<void (C::*)(Args...)>())(args...);
  }

  void* object_ = nullptr;
  Invoker invoke_;
  // The procedure or method pointer, zero-padded so equal targets compare equal bytewise.
  alignas(AnyMethod) unsigned char target_[sizeof(AnyMethod) > sizeof(TProcedure) ? sizeof(AnyMethod)
                                                                                   : sizeof(TProcedure)] = {};
};

template <class... Args>
class TDelegateEnumerator;

template <class... Args>
class TDelegateMethodList {
public:
  using THandler = TDelegateHandler<Args...>;

  int Count() const { return static_cast<int>(handlers_.size()); }

  // Raises EArgumentOutOfRange for an index outside 0 .. Count - 1.
  const THandler& Items(int index) const {
    if (index < 0 || index >= Count()) throw EArgumentOutOfRange();
    return handlers_[index];
  }

  int IndexOf(const THandler& handler) const {
    const auto it = std::find(handlers_.begin(), handlers_.end(), handler);
    return it == handlers_.end() ? -1 : static_cast<int>(it - handlers_.begin());
  }

  // -1 when already present, else the new index.
  int Add(const THandler& handler) {
    if (IndexOf(handler) >= 0) return -1;
    return InsertAt(Count(), handler);
  }

  // An index outside 0 .. Count - 1 appends, as Add does.
  int Insert(int index, const THandler& handler) {
    if (index < 0 || index >= Count()) return Add(handler);
    if (IndexOf(handler) >= 0) return -1;
    return InsertAt(index, handler);
  }

  // The index the handler had, or -1.
  int Remove(const THandler& handler) {
    const int index = IndexOf(handler);
    if (index < 0) return -1;
    handlers_.erase(handlers_.begin() + index);
    for (auto* e : enumerators_) {
      if (index <= e->position_) --e->position_;
    }
    return index;
  }

private:
  friend class TDelegateEnumerator<Args...>;

  int InsertAt(int index, const THandler& handler) {
    handlers_.insert(handlers_.begin() + index, handler);
    for (auto* e : enumerators_) {
      if (index <= e->position_) ++e->position_;
    }
    return index;
  }

  std::vector<THandler> handlers_;
  std::vector<TDelegateEnumerator<Args...>*> enumerators_;
};

// Walks a method list from before its first entry; registered with the list while alive.
template <class... Args>
class TDelegateEnumerator {
public:
  using TList = TDelegateMethodList<Args...>;
  using THandler = TDelegateHandler<Args...>;

  struct AtFirst {};

  explicit TDelegateEnumerator(std::shared_ptr<TList> list) : list_(std::move(list)) {
    if (list_) list_->enumerators_.push_back(this);
  }
  // Already moved to the first entry, as a range-for's begin must be.
  TDelegateEnumerator(std::shared_ptr<TList> list, AtFirst) : TDelegateEnumerator(std::move(list)) {
    MoveNext();
  }
  ~TDelegateEnumerator() {
    if (!list_) return;
    auto& all = list_->enumerators_;
    all.erase(std::find(all.begin(), all.end(), this));
  }
  TDelegateEnumerator(const TDelegateEnumerator&) = delete;
  TDelegateEnumerator& operator=(const TDelegateEnumerator&) = delete;

  bool MoveNext() {
    if (!list_ || position_ >= list_->Count()) return false;
    ++position_;
    return position_ < list_->Count();
  }
  // A copy: the handler called may change the list under it.
  THandler Current() const { return list_->Items(position_); }

  struct End {};
  bool operator!=(End) const { return list_ && position_ >= 0 && position_ < list_->Count(); }
  void operator++() { MoveNext(); }
  THandler operator*() const { return Current(); }

private:
  friend class TDelegateMethodList<Args...>;

  std::shared_ptr<TList> list_;
  int position_ = -1;
};

template <class Signature>
class TDelegate;

template <class... Args>
class TDelegate<void(Args...)> {
public:
  using THandler = TDelegateHandler<Args...>;
  using TEnumerator = TDelegateEnumerator<Args...>;

  int Add(const THandler& handler) { return List().Add(handler); }
  template <class C>
  int Add(C* object, void (C::*method)(Args...)) {
    return Add(THandler(object, method));
  }
  int Insert(int index, const THandler& handler) { return List().Insert(index, handler); }
  int IndexOf(const THandler& handler) const { return list_ ? list_->IndexOf(handler) : -1; }
  int Remove(const THandler& handler) { return list_ ? list_->Remove(handler) : -1; }
  template <class C>
  int Remove(C* object, void (C::*method)(Args...)) {
    return Remove(THandler(object, method));
  }
  int Count() const { return list_ ? list_->Count() : 0; }
  const THandler& Items(int index) const {
    if (!list_) throw EArgumentOutOfRange();
    return list_->Items(index);
  }

  TEnumerator GetEnumerator() const { return TEnumerator(list_); }
  TEnumerator begin() const { return TEnumerator(list_, typename TEnumerator::AtFirst{}); }
  typename TEnumerator::End end() const { return {}; }

  // Calls every handler in list order.
  void Invoke(Args... args) const {
    for (TEnumerator e(list_); e.MoveNext();) e.Current()(args...);
  }
  void operator()(Args... args) const { Invoke(args...); }

private:
  TDelegateMethodList<Args...>& List() {
    if (!list_) list_ = std::make_shared<TDelegateMethodList<Args...>>();
    return *list_;
  }

  std::shared_ptr<TDelegateMethodList<Args...>> list_;
};

}  // namespace ostravix

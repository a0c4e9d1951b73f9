/*
 * Implements assignment between persistent objects, per-thread notification of their destruction,
 * and the process-wide class registry. Assign hands the work to the source's AssignTo, and the
 * base versions end in AssignError. The registry maps names to class information it does not own,
 * under one mutex.
 */
#include "platform/rtl/Objects.h"

#include <map>
#include <mutex>

namespace kalvo {

const TClassInfo& TObject::StaticClass() {
  static const TClassInfo info("TObject", nullptr, nullptr, nullptr, nullptr,
                               TClassTraits<TObject>::ObjectFactory());
  return info;
}

namespace {
thread_local TDestroyWatch* t_Watches = nullptr;
}  // namespace

// Pushes at the head of the calling thread's list. The watch must not be attached already, or the
// links would form a cycle.
void TDestroyWatch::Attach() {
  FNext = t_Watches;
  t_Watches = this;
}

void TDestroyWatch::Detach() {
  // Walks the links rather than the nodes, so the head is unlinked like any other entry.
  for (TDestroyWatch** p = &t_Watches; *p; p = &(*p)->FNext)
    if (*p == this) {
      *p = FNext;
      break;
    }
  FNext = nullptr;
}

TPersistent::~TPersistent() {
  // Derived parts are already gone here. A callback must not detach its own watch: Detach clears
  // FNext, which would end this walk early.
  for (TDestroyWatch* w = t_Watches; w; w = w->FNext) w->ObjectDestroyed(this);
}

void TPersistent::Assign(TPersistent* Source) {
  if (Source) Source->AssignTo(this);
  else AssignError(nullptr);
}

// Raised on Dest, so that the message names this object as the source.
void TPersistent::AssignTo(TPersistent* Dest) { Dest->AssignError(this); }

void TPersistent::AssignError(TPersistent* Source) {
  const std::string from = Source ? Source->ClassName() : std::string("nil");
  throw EConvertError("Cannot assign a " + from + " to a " + ClassName());
}

std::string TPersistent::GetNamePath() {
  return ClassName();
}

namespace {

struct TCaseLess {
  bool operator()(const std::string& a, const std::string& b) const { return CompareText(a, b) < 0; }
};

struct TRegistry {
  std::mutex Lock;
  std::map<std::string, const TClassInfo*, TCaseLess> Classes;
};

TRegistry& Registry() {
  static TRegistry r;
  return r;
}

}  // namespace

void RegisterClass(const TClassInfo& Class) {
  auto& r = Registry();
  std::lock_guard<std::mutex> g(r.Lock);
  // An existing entry is kept, and comparing addresses tells a repeated registration from a clash.
  auto [it, added] = r.Classes.emplace(Class.ClassName(), &Class);
  if (!added && it->second != &Class) throw EFilerError("Class " + Class.ClassName() + " already registered");
}

void RegisterClasses(std::initializer_list<const TClassInfo*> Classes) {
  // A clash stops the loop; classes registered before it stay registered.
  for (auto* c : Classes) RegisterClass(*c);
}

void UnRegisterClass(const TClassInfo& Class) {
  auto& r = Registry();
  std::lock_guard<std::mutex> g(r.Lock);
  auto it = r.Classes.find(Class.ClassName());
  // A class whose name is held by another class leaves that entry alone.
  if (it != r.Classes.end() && it->second == &Class) r.Classes.erase(it);
}

void UnRegisterClasses(std::initializer_list<const TClassInfo*> Classes) {
  for (auto* c : Classes) UnRegisterClass(*c);
}

const TClassInfo* GetClass(const std::string& ClassName) {
  auto& r = Registry();
  std::lock_guard<std::mutex> g(r.Lock);
  auto it = r.Classes.find(ClassName);
  return it == r.Classes.end() ? nullptr : it->second;
}

const TClassInfo& FindClass(const std::string& ClassName) {
  const TClassInfo* c = GetClass(ClassName);
  if (!c) throw EClassNotFound("Class " + ClassName + " not found");
  return *c;
}

const TPropInfo* GetPropInfo(const TObject& Instance, const std::string& Name) {
  return Instance.ClassType().FindProperty(Name);
}

}  // namespace kalvo

/*
 * Keeps a process-wide table of form creators under upper-cased names, guarded by one mutex, and
 * makes forms from it.
 */
#include "platform/qt/FormFactory.h"

#include <map>
#include <mutex>

#include "platform/rtl/SysUtils.h"

namespace kalvo {

namespace {

struct TFormRegistry {
  std::mutex Lock;
  std::map<std::string, TFormCreator> Creators;  // keyed by the upper-cased name
};

TFormRegistry& Registry() {
  // Built on first use, so static initialisers in other files can register forms whatever their
  // order.
  static TFormRegistry r;
  return r;
}

}  // namespace

void RegisterFormClass(const std::string& ClassName, TFormCreator Creator) {
  std::lock_guard<std::mutex> g(Registry().Lock);
  Registry().Creators[UpperCase(ClassName)] = std::move(Creator);
}

void UnRegisterFormClass(const std::string& ClassName) {
  std::lock_guard<std::mutex> g(Registry().Lock);
  Registry().Creators.erase(UpperCase(ClassName));
}

bool FormClassRegistered(const std::string& ClassName) {
  std::lock_guard<std::mutex> g(Registry().Lock);
  return Registry().Creators.count(UpperCase(ClassName)) > 0;
}

QWidget* CreateFormByName(const std::string& ClassName) {
  TFormCreator creator;
  {
    std::lock_guard<std::mutex> g(Registry().Lock);
    auto it = Registry().Creators.find(UpperCase(ClassName));
    if (it == Registry().Creators.end()) return nullptr;
    creator = it->second;
  }
  // Runs on a copy after the lock is released: the mutex is not recursive, and a creator that
  // registers or creates another form would deadlock.
  return creator();
}

}  // namespace kalvo

// Walks the published properties of an object and its sub-objects: gives every settable one a
// value other than the one it holds, and takes a snapshot of every readable one, so that tests
// can compare two objects setting by setting without naming the settings.
#pragma once

#include <cstdio>
#include <functional>
#include <map>
#include <string>

#include "platform/rtl/Collections.h"
#include "platform/rtl/Components.h"
#include "platform/rtl/TypInfo.h"

namespace kalvo::testing {

/// Picks the component a reference property of class Ref gets (nil: leave it).
using TPickComponent = std::function<TComponent*(const TClassInfo& Ref, TComponent* Current)>;

/// Gives every published property of Object (and of its sub-objects and collection items) with a
/// setter a value other than its present one: ordinals the next value, numbers +1.5 (+3 for
/// integers), strings with "x" appended, references what Pick gives. Step varies the values.
inline void ChangeEverySetting(TObject& Object, const TPickComponent& Pick, int Step = 1, int Depth = 0) {
  if (Depth > 4) return;
  for (const auto& p : Object.ClassType().Properties()) {
    if (p->Kind == tkClass) {
      TObject* v = p->GetObj ? p->GetObj(Object) : nullptr;
      auto* comp = dynamic_cast<TComponent*>(v);
      if (p->ClassRef && p->ClassRef->InheritsFrom(TComponent::StaticClass())) {
        if (!p->SetObj) continue;
        if (TComponent* c = Pick(*p->ClassRef, comp)) p->SetObj(Object, c);
        continue;
      }
      if (auto* coll = dynamic_cast<TCollection*>(v)) {
        for (int i = 0; i < coll->Count(); ++i) ChangeEverySetting(*coll->Items(i), Pick, Step, Depth + 1);
        continue;
      }
      if (v) ChangeEverySetting(*v, Pick, Step, Depth + 1);
      continue;
    }
    if (!p->HasSetter() || !p->HasGetter() || !p->IsStored(Object)) continue;
    switch (p->Kind) {
      case tkEnumeration: {
        const int n = p->EnumType->Count();
        p->SetOrd(Object, (p->GetOrd(Object) + Step) % n);
        break;
      }
      case tkInteger:
      case tkInt64: p->SetOrd(Object, p->GetOrd(Object) + 3 * Step); break;
      case tkFloat: p->SetFloat(Object, p->GetFloat(Object) + 1.5L * Step); break;
      case tkString: p->SetStr(Object, p->GetStr(Object) + std::string(static_cast<size_t>(Step), 'x')); break;
      default: break;
    }
  }
}

/// Every readable published property of Object as text, keyed by its path ("LeftAxis.Title",
/// "Spectrums[1].Caption"); references as the component's name.
inline std::map<std::string, std::string> Snapshot(TObject& Object, const std::string& Prefix = "", int Depth = 0) {
  std::map<std::string, std::string> out;
  if (Depth > 4) return out;
  for (const auto& p : Object.ClassType().Properties()) {
    const std::string path = Prefix + p->Name;
    if (!p->HasGetter()) continue;
    switch (p->Kind) {
      case tkInteger:
      case tkInt64:
      case tkEnumeration:
      case tkSet: out[path] = std::to_string(p->GetOrd(Object)); break;
      case tkFloat: {
        char buf[64];
        std::snprintf(buf, sizeof buf, "%.17Lg", p->GetFloat(Object));
        out[path] = buf;
        break;
      }
      case tkString: out[path] = p->GetStr(Object); break;
      case tkClass: {
        TObject* v = p->GetObj(Object);
        if (p->ClassRef && p->ClassRef->InheritsFrom(TComponent::StaticClass())) {
          out[path] = v ? static_cast<TComponent*>(v)->Name() : "nil";
        } else if (auto* coll = dynamic_cast<TCollection*>(v)) {
          out[path + ".Count"] = std::to_string(coll->Count());
          for (int i = 0; i < coll->Count(); ++i)
            out.merge(Snapshot(*coll->Items(i), path + "[" + std::to_string(i) + "].", Depth + 1));
        } else if (v) {
          out.merge(Snapshot(*v, path + ".", Depth + 1));
        }
        break;
      }
      default: break;
    }
  }
  return out;
}

}  // namespace kalvo::testing

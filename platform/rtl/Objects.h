// Root classes of the runtime: TObject (class name, inheritance test), TPersistent (Assign,
// defined properties for streaming) and the class registry (create classes by name).
#pragma once

#include <string>
#include <vector>

#include "platform/rtl/SysUtils.h"
#include "platform/rtl/TypInfo.h"

namespace kalvo {

class TFiler;

/// Root of every class with run-time class information. Objects have reference semantics:
/// they are neither copied nor moved.
class TObject {
public:
  TObject() = default;
  TObject(const TObject&) = delete;
  TObject& operator=(const TObject&) = delete;
  virtual ~TObject() = default;

  /// Class information of the class named in the expression (TObject here; each class has its own).
  static const TClassInfo& StaticClass();
  /// Class information of the object's actual class.
  virtual const TClassInfo& ClassType() const { return StaticClass(); }
  const std::string& ClassName() const { return ClassType().ClassName(); }
  /// True when the object's class is Ancestor or derives from it.
  bool InheritsFrom(const TClassInfo& Ancestor) const { return ClassType().InheritsFrom(Ancestor); }
};

/// Object that can copy itself from another (Assign) and stream data that has no published
/// property (DefineProperties).
class TPersistent : public TObject {
  KALVO_CLASS(TPersistent, TObject)

  ~TPersistent() override;

  /// Copies Source into this object. The base asks Source to AssignTo this object; when no class
  /// knows how, raises EConvertError "Cannot assign a X to a Y".
  virtual void Assign(TPersistent* Source);
  /// The object that owns this one (for name paths); nullptr in the base.
  virtual TPersistent* GetOwner() { return nullptr; }
  /// Dotted path of the object for messages: the owner's path and the object's own part.
  virtual std::string GetNamePath();
  /// Declares named text and binary properties written after the published ones.
  virtual void DefineProperties(TFiler& Filer) {}

protected:
  /// Copies this object into Dest; the base raises the assign error.
  virtual void AssignTo(TPersistent* Dest);
  [[noreturn]] void AssignError(TPersistent* Source);
};

/// Told when a persistent object is destroyed on the thread that attached it. The stream reader
/// uses it to forget pending work on objects that a property setter freed while it was reading.
class TDestroyWatch {
public:
  virtual ~TDestroyWatch() = default;
  virtual void ObjectDestroyed(TObject* Object) = 0;
  /// Starts and stops watching (on the calling thread).
  void Attach();
  void Detach();

private:
  friend class TPersistent;
  TDestroyWatch* FNext = nullptr;
};

// ---------------------------------------------------------------------------------------------
// Class registry: classes that streams may name. Lookup is case-insensitive.

/// Registers Class under its class name (registering the same class twice is harmless; another
/// class of the same name raises EFilerError "Class X already registered").
void RegisterClass(const TClassInfo& Class);
void RegisterClasses(std::initializer_list<const TClassInfo*> Classes);
void UnRegisterClass(const TClassInfo& Class);
void UnRegisterClasses(std::initializer_list<const TClassInfo*> Classes);
/// The registered class of that name, or nullptr.
const TClassInfo* GetClass(const std::string& ClassName);
/// The registered class of that name; raises EClassNotFound "Class X not found".
const TClassInfo& FindClass(const std::string& ClassName);

/// Published property Name of Instance's class (case-insensitive), nullptr when there is none.
const TPropInfo* GetPropInfo(const TObject& Instance, const std::string& Name);

}  // namespace kalvo

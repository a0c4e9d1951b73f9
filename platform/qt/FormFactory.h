// Forms created by class name, as editor dialogs ask for them. Names are compared without
// regard to case.
#pragma once

#include <functional>
#include <string>

class QWidget;

namespace kalvo {

/// Makes a new form, without parent; the caller owns it.
using TFormCreator = std::function<QWidget*()>;

/// Registers Creator under ClassName (a later registration of the same name replaces it).
void RegisterFormClass(const std::string& ClassName, TFormCreator Creator);
void UnRegisterFormClass(const std::string& ClassName);
/// True when a form class of that name is registered.
bool FormClassRegistered(const std::string& ClassName);
/// A new form of the registered class, or nullptr when no class of that name is registered.
QWidget* CreateFormByName(const std::string& ClassName);

}  // namespace kalvo

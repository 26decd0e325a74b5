#pragma once
// The program's windows as assistive technology should see them: a top-level widget of the
// program's own is a frame, or a dialog when it is shown as one (Qt would call either a client
// area, which screen readers hear as "filler"); Qt's dialogs and message boxes keep their roles.
namespace ui {

// Installs the roles for the whole application; call once, before the first window is shown.
void installWindowRoles();

}  // namespace ui

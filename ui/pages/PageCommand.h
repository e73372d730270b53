// The commands of the window's Edit menu that a page carries out on what it has selected.
#pragma once

enum class PageCommand { Undo, Redo, Cut, Paste, Delete, LockOut };

#pragma once
// Registers the editor's half (menu items, settings frames) of every
// built-in kind, after the kinds themselves. Called once at program start
// (and by tests); calling it again does nothing.

void registerBuiltinKindUi();

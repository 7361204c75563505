#pragma once
// Registers every built-in effect, transition and overlay kind with the kinds
// registry. Called once at program start (and by tests and tools before they
// read projects); calling it again does nothing.

void registerBuiltinKinds();

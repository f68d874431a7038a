#pragma once
// Hands the shell's window, version, settings, dialogs, web pages and servers to the scripts'
// system and platform bindings.
void InstallBindingShellLinks();

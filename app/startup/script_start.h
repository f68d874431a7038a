#pragma once
// The scenario scripts' start at start-up and their end at shutdown, with the links the script
// host needs of the shell.

// Installs the links the script host, the scene and the scripts' text input need of the shell.
void InstallScenarioScriptLinks();

// Installs the links, starts the host and executes "start" at "top".
void StartScenarioScripts();

// Releases the host, then the "Script" processes its entries left on the process stack (the
// host's reset sends no events).
void StopScenarioScripts();

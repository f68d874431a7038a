#pragma once
// The data tool's subcommands. Each gets the arguments after its own name, prints a clear
// error on bad input and returns the process exit code.
int RunPakCommand(int argc, char** argv);
int RunCatCommand(int argc, char** argv);
int RunTreeCommand(int argc, char** argv);
int RunZfCommand(int argc, char** argv);
int RunFldCommand(int argc, char** argv);
int RunWavCommand(int argc, char** argv);
int RunRecordsCommand(int argc, char** argv);
int RunSaveCommand(int argc, char** argv);
int RunFloorCommand(int argc, char** argv);
int RunRangeCommand(int argc, char** argv);
int RunXFileCommand(int argc, char** argv);
int RunArticulatedCommand(int argc, char** argv);
int RunEffectCommand(int argc, char** argv);

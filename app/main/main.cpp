/*
 * Hands the whole run to GameMain, whose result becomes the exit code.
 */
#include "app/startup/startup.h"

int main() { return GameMain(); }

#pragma once
// The end of the user's session: logging out or shutting the system down sends SIGTERM, a
// closing terminal SIGHUP, Ctrl+C SIGINT. Each is taken as Windows' end of session, which a
// program may not refuse: once one has arrived, every top-level window without an owner is
// posted WM_ENDSESSION (wParam TRUE) the next time the queue is looked at, and loops that run
// on their own (modal dialogs, menus) end at once.
namespace platform::win {

// Catches the three signals (and keeps SDL from turning them into its quit event). Safe to
// call more than once.
void InstallEndSessionSignals();
// The signals are caught; the queue then never waits long, since a handler cannot wake it.
bool EndSessionSignalsInstalled();
// A signal has arrived in this process since the last reset.
bool EndSessionRequested();
// Posts WM_ENDSESSION to the top-level windows once per request (the message queue calls it).
void DeliverEndSession();
// Marks a request as if a signal had arrived (tests).
void RequestEndSession();
// Forgets a request (tests).
void ResetEndSession();

}  // namespace platform::win

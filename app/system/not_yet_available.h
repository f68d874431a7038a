#pragma once
// Services whose subsystems do not exist yet say so in the log, once per service.
void NotYetAvailable(const char* service);

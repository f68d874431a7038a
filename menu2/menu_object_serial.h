#pragma once
// Serial numbers of menu appearances and widgets: one counter for both, which starts again at 1
// once every such object is gone.
namespace menu2 {

// Counts a new object and returns its serial.
int TakeMenuObjectSerial();
// Counts an object gone.
void ReleaseMenuObjectSerial();

int LiveMenuObjectCount();

}  // namespace menu2

#pragma once

// The live readouts: they read the platform and write texts, bar values and
// level colours into the face model.

#include "Face.h"
#include "Platform.h"

#include <string>

namespace perchlet {

// Label1 "yyyy/MM/dd   hh:mm:ss", Text1 "dd日 ( ddd )", Label2 "gg e年MM月dd日",
// each from its own reading of the clock.
void ShowClock(FaceContent &face, Platform &platform);

// Lime green from 0, yellow from 60, red from 80; a level below 0 leaves the
// colour as it was.
void SetLevelColor(LevelBar &bar, double level);

// Physical memory load, truncated to a whole percentage.
void ShowMemory(FaceContent &face, Platform &platform);

// Total CPU load (the sampler's unclamped total), rounded half to even.
void ShowCpu(FaceContent &face, double totalCpuUsagePct);

// Free space, size and used share of the file system holding the path.
void ShowDrive(FaceContent &face, Platform &platform, const std::string &drive);

// A byte count in three significant digits with the unit Bytes, KB, MB, GB or
// TB; "ERROR" from 1000 TB on.
std::string FormatByteSize(std::int64_t bytes, const std::string &decimalSeparator = ".");

} // namespace perchlet

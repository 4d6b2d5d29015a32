// The interface sounds; each is one AIFF resource ("<name>.aif").
#pragma once

enum class SoundType { defaultSound = 0, intro = 1, music = 2, magic = 3, analyze = 4 };

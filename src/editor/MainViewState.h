// The editor's view states, element groups and what the mask slider sets.
#pragma once

enum class MainViewState {
    sceneMode = 0,
    skyMode = 1,
    elementsMode = 2,
    overlaysMode = 3,
    textMode = 4,
    reflectionMode = 5,
    filters = 6,
    adjustMode = 7,
    maskMode = 8,
    lensBlurMode = 9,
};

enum class GroupType {
    skies = 0,
    elements = 1,
    overlays = 2,
    reflections = 3,
    text = 4,
};

// What the mask slider changes while a mask is painted.
enum class MaskSliderMode {
    maskSliderSize = 0,
    maskSliderOpacity = 1,
    maskSliderSoftness = 2,
};

const char* mainViewStateName(MainViewState state);

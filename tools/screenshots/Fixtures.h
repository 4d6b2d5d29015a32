// Fixtures the screen files share: generated pictures and projects written
// into the library of the throw-away root the program runs under.
#pragma once

#include <QImage>
#include <QString>

namespace screenshots {

// A landscape scene (sky, sun, two ridges of hills) in a palette picked by
// `seed`; the same seed always paints the same picture.
QImage scenePicture(int width, int height, int seed);

struct ProjectFixture {
    int width = 1200;
    int height = 800;
    QString prompt;
    // Non-empty: the project's generated video file name (only the name is
    // recorded; the tiles read it to draw the play symbol).
    QString videoFilename;
};

// The fixture project k of a varied set: landscape, portrait and square
// photos, prompts, and every fifth one a video project.
ProjectFixture sampleProject(int k);

// Writes each project as a package in the library's Documents folder and
// lists it; the first is the newest (an hour apart). Answers how many were
// written.
int writeProjects(int count);

} // namespace screenshots

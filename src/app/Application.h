// The process entry's work: builds the services, runs the launch steps of the
// application delegate, connects the one window scene and runs the event loop.
#pragma once

int runApplication(int argc, char** argv);

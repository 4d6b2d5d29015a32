// The video jobs make their projects through the coordinator: this installs
// the creator that hands them to `KestruneManager::createProjectVideo`.
#pragma once

void installVideoProjectCreator();

vl_sources(AI KestruneAudioRequest.cpp)
vl_sources(AI KestruneAudioFlow.cpp KestruneAudio.cpp)

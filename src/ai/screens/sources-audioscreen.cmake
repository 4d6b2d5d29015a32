vl_sources(CORE KestruneAudioRequest.cpp)
vl_sources(UI KestruneAudioFlow.cpp KestruneAudio.cpp)

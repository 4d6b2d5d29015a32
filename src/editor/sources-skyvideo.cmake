vl_sources(EDITOR EditorSkyVideo.cpp EditorKeyCommands.cpp skyvideo/SkyVideoPlayer.cpp skyvideo/SkyVideoLayer.cpp
           skyvideo/SkyFrameSampler.cpp skyvideo/SkyVideoTiming.cpp skyvideo/SkyFrameFill.cpp)

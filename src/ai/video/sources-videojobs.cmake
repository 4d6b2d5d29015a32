vl_sources(CORE VideoProjectCreator.cpp VideoJobs.cpp PixverseJobs.cpp PikaJobs.cpp Veo3Jobs.cpp)

vl_sources(AI VideoProjectCreator.cpp VideoJobs.cpp PixverseJobs.cpp PikaJobs.cpp Veo3Jobs.cpp)

vl_sources(PLATFORM RemoteTask.cpp ImageDecoding.cpp ImageDownload.cpp PredictionClient.cpp ImageModelClient.cpp
  CloudDatabaseClient.cpp)

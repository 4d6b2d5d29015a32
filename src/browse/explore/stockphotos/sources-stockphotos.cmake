vl_sources(BROWSE StockPhotoError.cpp StockPhotoJson.cpp UnsplashPhotoExif.cpp UnsplashUser.cpp UnsplashPhoto.cpp
  UnsplashPhotoPickerConfiguration.cpp ConcurrentOperation.cpp NetworkRequest.cpp UnsplashRequest.cpp
  UnsplashPagedRequest.cpp UrlQueryItems.cpp PagedDataSource.cpp ImageCache.cpp ImageDownloader.cpp
  UnsplashPhotoItemProvider.cpp)

vl_sources(PLATFORM DeviceIdiom.cpp LocalizedString.cpp TypeIdentifiers.cpp Pasteboard.cpp
           SystemSymbol.cpp FontSubstitution.cpp)

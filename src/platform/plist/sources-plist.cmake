vl_sources(PLATFORM PlistValue.cpp RecordCoder.cpp KeyedArchiver.cpp)

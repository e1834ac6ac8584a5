// Template body of read_json_strict; include json_reader.h instead.
#pragma once

// The log format; being written.

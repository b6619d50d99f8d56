// The log reader; being written.

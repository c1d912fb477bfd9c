// jemalloc's settings, read when the process starts: freed pages are
// returned to the system by its own threads, not by whichever thread frees
// a large block (the loop met that as a 40-170 ms turn of catalogue load).
extern "C" {
extern const char* const malloc_conf;
const char* const malloc_conf = "background_thread:true";
}

// Every function the game calls in the shared libraries it loads at run time rather than links (libs/Libraries.h).
//
// To call one more function: add its row below, with its library, result, name, parameters, arguments, the
// answer it gives when the library is missing (the library's own answer for "nothing there": no device, no
// file), and SetUp for SDL's set-up calls (one thread at a time, see Libraries.h) or Free for any other; then
// call it as libs::name. A function with a variable argument list goes in the second table, with a template
// forwarder of its own in Libraries.h. A library the game did not reach before also needs its value in
// Library, its file in kLibraryFiles (Libraries.cpp), its -dev package in scripts/setup.sh, and its package in
// the Debian package's Depends (CPACK_DEBIAN_PACKAGE_DEPENDS in cmake/Install.cmake; Recommends for one that only
// some feature needs, as libcurl): the package's dependency scan cannot see a library loaded at run time.
//
// A row's result and parameter types are the library's header's own: Libraries.cpp checks every row against the
// header, and the build stops at a row that differs.
#pragma once

// clang-format off
#define VEXTIL_LIBRARY_FUNCTIONS(X) \
    X(Sdl, int, SDL_InitSubSystem, (Uint32 flags), (flags), -1, SetUp) \
    X(Sdl, void, SDL_QuitSubSystem, (Uint32 flags), (flags), void(), SetUp) \
    X(Sdl, SDL_bool, SDL_SetHint, (const char* name, const char* value), (name, value), SDL_FALSE, SetUp) \
    X(Sdl, int, SDL_AudioInit, (const char* driver_name), (driver_name), -1, SetUp) \
    X(Sdl, void, SDL_AudioQuit, (void), (), void(), SetUp) \
    X(Sdl, int, SDL_GetNumAudioDevices, (int iscapture), (iscapture), 0, Free) \
    X(Sdl, const char*, SDL_GetAudioDeviceName, (int index, int iscapture), (index, iscapture), nullptr, Free) \
    X(Sdl, SDL_AudioDeviceID, SDL_OpenAudioDevice, \
      (const char* device, int iscapture, const SDL_AudioSpec* desired, SDL_AudioSpec* obtained, int allowed), \
      (device, iscapture, desired, obtained, allowed), 0, Free) \
    X(Sdl, void, SDL_CloseAudioDevice, (SDL_AudioDeviceID dev), (dev), void(), Free) \
    X(Sdl, void, SDL_PauseAudioDevice, (SDL_AudioDeviceID dev, int pause_on), (dev, pause_on), void(), Free) \
    X(Sdl, void, SDL_LockAudioDevice, (SDL_AudioDeviceID dev), (dev), void(), Free) \
    X(Sdl, void, SDL_UnlockAudioDevice, (SDL_AudioDeviceID dev), (dev), void(), Free) \
    X(Sdl, SDL_AudioStatus, SDL_GetAudioDeviceStatus, (SDL_AudioDeviceID dev), (dev), SDL_AUDIO_STOPPED, Free) \
    X(Sdl, void, SDL_TLSCleanup, (void), (), void(), Free) \
    X(Sdl, int, SDL_PollEvent, (SDL_Event* event), (event), 0, Free) \
    X(Sdl, SDL_GameController*, SDL_GameControllerOpen, (int joystick_index), (joystick_index), nullptr, Free) \
    X(Sdl, void, SDL_GameControllerClose, (SDL_GameController* controller), (controller), void(), Free) \
    X(Sdl, SDL_Joystick*, SDL_GameControllerGetJoystick, (SDL_GameController* controller), (controller), nullptr, Free) \
    X(Sdl, SDL_JoystickID, SDL_JoystickInstanceID, (SDL_Joystick* joystick), (joystick), -1, Free) \
    X(Openmpt, void, openmpt_log_func_silent, (const char* message, void* user), (message, user), void(), Free) \
    X(Openmpt, int, openmpt_error_func_ignore, (int error, void* user), (error, user), OPENMPT_ERROR_FUNC_RESULT_NONE, Free) \
    X(Openmpt, size_t, openmpt_probe_file_header_get_recommended_size, (void), (), 0, Free) \
    X(Openmpt, int, openmpt_probe_file_header, \
      (uint64_t flags, const void* data, size_t size, uint64_t filesize, openmpt_log_func logfunc, void* loguser, \
       openmpt_error_func errfunc, void* erruser, int* error, const char** error_message), \
      (flags, data, size, filesize, logfunc, loguser, errfunc, erruser, error, error_message), \
      OPENMPT_PROBE_FILE_HEADER_RESULT_ERROR, Free) \
    X(Openmpt, openmpt_module*, openmpt_module_create_from_memory2, \
      (const void* filedata, size_t filesize, openmpt_log_func logfunc, void* loguser, openmpt_error_func errfunc, \
       void* erruser, int* error, const char** error_message, const openmpt_module_initial_ctl* ctls), \
      (filedata, filesize, logfunc, loguser, errfunc, erruser, error, error_message, ctls), nullptr, Free) \
    X(Openmpt, void, openmpt_module_destroy, (openmpt_module* mod), (mod), void(), Free) \
    X(Openmpt, double, openmpt_module_get_duration_seconds, (openmpt_module* mod), (mod), 0.0, Free) \
    X(Openmpt, int32_t, openmpt_module_get_num_orders, (openmpt_module* mod), (mod), 0, Free) \
    X(Openmpt, size_t, openmpt_module_read_interleaved_float_stereo, \
      (openmpt_module* mod, int32_t samplerate, size_t count, float* interleaved_stereo), \
      (mod, samplerate, count, interleaved_stereo), 0, Free) \
    X(Openmpt, double, openmpt_module_set_position_seconds, (openmpt_module* mod, double seconds), (mod, seconds), 0.0, Free) \
    X(Openmpt, int, openmpt_module_set_render_param, (openmpt_module* mod, int param, int32_t value), \
      (mod, param, value), 0, Free) \
    X(Openmpt, int, openmpt_module_set_repeat_count, (openmpt_module* mod, int32_t repeat_count), \
      (mod, repeat_count), 0, Free) \
    X(Sndfile, SNDFILE*, sf_open_fd, (int fd, int mode, SF_INFO* sfinfo, int close_desc), \
      (fd, mode, sfinfo, close_desc), nullptr, Free) \
    X(Sndfile, SNDFILE*, sf_open_virtual, (SF_VIRTUAL_IO* sfvirtual, int mode, SF_INFO* sfinfo, void* user_data), \
      (sfvirtual, mode, sfinfo, user_data), nullptr, Free) \
    X(Sndfile, sf_count_t, sf_readf_float, (SNDFILE* sndfile, float* ptr, sf_count_t frames), \
      (sndfile, ptr, frames), 0, Free) \
    X(Sndfile, sf_count_t, sf_seek, (SNDFILE* sndfile, sf_count_t frames, int whence), (sndfile, frames, whence), -1, Free) \
    X(Sndfile, int, sf_close, (SNDFILE* sndfile), (sndfile), 0, Free) \
    X(Mpg123, mpg123_handle*, mpg123_new, (const char* decoder, int* error), (decoder, error), nullptr, Free) \
    X(Mpg123, void, mpg123_delete, (mpg123_handle* mh), (mh), void(), Free) \
    X(Mpg123, int, mpg123_param2, (mpg123_handle* mh, int type, long value, double fvalue), \
      (mh, type, value, fvalue), MPG123_ERR, Free) \
    X(Mpg123, int, mpg123_replace_reader_handle, \
      (mpg123_handle* mh, mpg123_ssize_t (*r_read)(void*, void*, size_t), off_t (*r_lseek)(void*, off_t, int), \
       void (*cleanup)(void*)), \
      (mh, r_read, r_lseek, cleanup), MPG123_ERR, Free) \
    X(Mpg123, int, mpg123_open_handle, (mpg123_handle* mh, void* iohandle), (mh, iohandle), MPG123_ERR, Free) \
    X(Mpg123, int, mpg123_close, (mpg123_handle* mh), (mh), MPG123_ERR, Free) \
    X(Mpg123, int, mpg123_getformat, (mpg123_handle* mh, long* rate, int* channels, int* encoding), \
      (mh, rate, channels, encoding), MPG123_ERR, Free) \
    X(Mpg123, int, mpg123_format_none, (mpg123_handle* mh), (mh), MPG123_ERR, Free) \
    X(Mpg123, int, mpg123_format, (mpg123_handle* mh, long rate, int channels, int encodings), \
      (mh, rate, channels, encodings), MPG123_ERR, Free) \
    X(Mpg123, int, mpg123_scan, (mpg123_handle* mh), (mh), MPG123_ERR, Free) \
    X(Mpg123, off_t, mpg123_length, (mpg123_handle* mh), (mh), MPG123_ERR, Free) \
    X(Mpg123, int, mpg123_read, (mpg123_handle* mh, void* outmemory, size_t outmemsize, size_t* done), \
      (mh, outmemory, outmemsize, done), MPG123_ERR, Free) \
    X(Mpg123, off_t, mpg123_seek, (mpg123_handle* mh, off_t sampleoff, int whence), (mh, sampleoff, whence), \
      MPG123_ERR, Free) \
    X(Vorbisfile, int, ov_open_callbacks, \
      (void* datasource, OggVorbis_File* vf, const char* initial, long ibytes, ov_callbacks callbacks), \
      (datasource, vf, initial, ibytes, callbacks), OV_EFAULT, Free) \
    X(Vorbisfile, int, ov_clear, (OggVorbis_File* vf), (vf), 0, Free) \
    X(Vorbisfile, long, ov_streams, (OggVorbis_File* vf), (vf), 0, Free) \
    X(Vorbisfile, vorbis_info*, ov_info, (OggVorbis_File* vf, int link), (vf, link), nullptr, Free) \
    X(Vorbisfile, ogg_int64_t, ov_pcm_total, (OggVorbis_File* vf, int i), (vf, i), OV_EINVAL, Free) \
    X(Vorbisfile, long, ov_read_float, (OggVorbis_File* vf, float*** pcm_channels, int samples, int* bitstream), \
      (vf, pcm_channels, samples, bitstream), OV_EINVAL, Free) \
    X(Vorbisfile, int, ov_pcm_seek, (OggVorbis_File* vf, ogg_int64_t pos), (vf, pos), OV_EINVAL, Free) \
    X(Vorbisfile, int, ov_raw_seek, (OggVorbis_File* vf, ogg_int64_t pos), (vf, pos), OV_EINVAL, Free) \
    X(Opusfile, OggOpusFile*, op_open_callbacks, \
      (void* stream, const OpusFileCallbacks* cb, const unsigned char* initial_data, size_t initial_bytes, \
       int* error), \
      (stream, cb, initial_data, initial_bytes, error), nullptr, Free) \
    X(Opusfile, void, op_free, (OggOpusFile* of), (of), void(), Free) \
    X(Opusfile, int, op_link_count, (const OggOpusFile* of), (of), 0, Free) \
    X(Opusfile, const OpusHead*, op_head, (const OggOpusFile* of, int li), (of, li), nullptr, Free) \
    X(Opusfile, ogg_int64_t, op_pcm_total, (const OggOpusFile* of, int li), (of, li), OP_EINVAL, Free) \
    X(Opusfile, int, op_read_float, (OggOpusFile* of, float* pcm, int buf_size, int* li), (of, pcm, buf_size, li), \
      OP_EINVAL, Free) \
    X(Opusfile, int, op_pcm_seek, (OggOpusFile* of, ogg_int64_t pcm_offset), (of, pcm_offset), OP_EINVAL, Free) \
    X(Flac, FLAC__StreamDecoder*, FLAC__stream_decoder_new, (void), (), nullptr, Free) \
    X(Flac, void, FLAC__stream_decoder_delete, (FLAC__StreamDecoder* decoder), (decoder), void(), Free) \
    X(Flac, FLAC__StreamDecoderInitStatus, FLAC__stream_decoder_init_stream, \
      (FLAC__StreamDecoder* decoder, FLAC__StreamDecoderReadCallback read_callback, \
       FLAC__StreamDecoderSeekCallback seek_callback, FLAC__StreamDecoderTellCallback tell_callback, \
       FLAC__StreamDecoderLengthCallback length_callback, FLAC__StreamDecoderEofCallback eof_callback, \
       FLAC__StreamDecoderWriteCallback write_callback, FLAC__StreamDecoderMetadataCallback metadata_callback, \
       FLAC__StreamDecoderErrorCallback error_callback, void* client_data), \
      (decoder, read_callback, seek_callback, tell_callback, length_callback, eof_callback, write_callback, \
       metadata_callback, error_callback, client_data), \
      FLAC__STREAM_DECODER_INIT_STATUS_ERROR_OPENING_FILE, Free) \
    X(Flac, FLAC__bool, FLAC__stream_decoder_finish, (FLAC__StreamDecoder* decoder), (decoder), false, Free) \
    X(Flac, FLAC__bool, FLAC__stream_decoder_reset, (FLAC__StreamDecoder* decoder), (decoder), false, Free) \
    X(Flac, FLAC__StreamDecoderState, FLAC__stream_decoder_get_state, (const FLAC__StreamDecoder* decoder), \
      (decoder), FLAC__STREAM_DECODER_UNINITIALIZED, Free) \
    X(Flac, FLAC__bool, FLAC__stream_decoder_get_decode_position, \
      (const FLAC__StreamDecoder* decoder, FLAC__uint64* position), (decoder, position), false, Free) \
    X(Flac, FLAC__bool, FLAC__stream_decoder_process_single, (FLAC__StreamDecoder* decoder), (decoder), false, Free) \
    X(Flac, FLAC__bool, FLAC__stream_decoder_process_until_end_of_metadata, (FLAC__StreamDecoder* decoder), \
      (decoder), false, Free) \
    X(Flac, FLAC__bool, FLAC__stream_decoder_process_until_end_of_stream, (FLAC__StreamDecoder* decoder), \
      (decoder), false, Free) \
    X(Samplerate, SRC_STATE*, src_new, (int converter_type, int channels, int* error), \
      (converter_type, channels, error), nullptr, Free) \
    X(Samplerate, SRC_STATE*, src_delete, (SRC_STATE* state), (state), nullptr, Free) \
    X(Samplerate, int, src_process, (SRC_STATE* state, SRC_DATA* data), (state, data), 1, Free) \
    X(Samplerate, int, src_reset, (SRC_STATE* state), (state), 1, Free) \
    X(Curl, CURLcode, curl_global_init, (long flags), (flags), CURLE_FAILED_INIT, Free) \
    X(Curl, CURL*, curl_easy_init, (void), (), nullptr, Free) \
    X(Curl, CURLcode, curl_easy_perform, (CURL* curl), (curl), CURLE_FAILED_INIT, Free) \
    X(Curl, void, curl_easy_cleanup, (CURL* curl), (curl), void(), Free) \
    X(Asound, int, snd_lib_error_set_handler, (snd_lib_error_handler_t handler), (handler), 0, Free)

// The functions with a variable argument list: library, result, name, fixed parameters, missing answer.
#define VEXTIL_LIBRARY_VARIADIC_FUNCTIONS(X) \
    X(Curl, CURLcode, curl_easy_setopt, (CURL* curl, CURLoption option, ...), CURLE_FAILED_INIT) \
    X(Curl, CURLcode, curl_easy_getinfo, (CURL* curl, CURLINFO info, ...), CURLE_FAILED_INIT)
// clang-format on

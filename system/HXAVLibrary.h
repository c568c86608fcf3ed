// FFmpeg's libraries, opened at run time, and only when a movie is opened or written.
//
// Linked at build time they bring some hundred and twenty shared libraries (every codec's
// own) into every start of the engine, and the start of a short script takes forty
// milliseconds more. Their headers still give the types and constants; the functions come
// through this table only. It is filled whole or not at all, and stays loaded.
//
// Include only from the movie code, after FFmpeg's own headers.
#ifndef HX_AVLIBRARY_H
#define HX_AVLIBRARY_H

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libswresample/swresample.h>
#include <libswscale/swscale.h>
}

// The FFmpeg functions the movies use, one row each, with the library that has them.
#define HX_AV_FUNCTIONS(F)                   \
    F(avcodec, avcodec_alloc_context3)         \
    F(avcodec, avcodec_descriptor_get)         \
    F(avcodec, avcodec_flush_buffers)          \
    F(avcodec, avcodec_free_context)           \
    F(avcodec, avcodec_open2)                  \
    F(avcodec, avcodec_parameters_to_context)  \
    F(avcodec, avcodec_receive_frame)          \
    F(avcodec, avcodec_send_packet)            \
    F(avcodec, av_new_packet)                  \
    F(avcodec, av_packet_alloc)                \
    F(avcodec, av_packet_free)                 \
    F(avcodec, av_packet_unref)                \
    F(avformat, av_find_best_stream)           \
    F(avformat, av_interleaved_write_frame)    \
    F(avformat, av_read_frame)                 \
    F(avformat, av_seek_frame)                 \
    F(avformat, av_write_trailer)              \
    F(avformat, avformat_alloc_output_context2) \
    F(avformat, avformat_close_input)          \
    F(avformat, avformat_find_stream_info)     \
    F(avformat, avformat_free_context)         \
    F(avformat, avformat_new_stream)           \
    F(avformat, avformat_open_input)           \
    F(avformat, avformat_write_header)         \
    F(avformat, avio_alloc_context)            \
    F(avformat, avio_context_free)             \
    F(avformat, avio_flush)                    \
    F(avutil, av_channel_layout_default)       \
    F(avutil, av_frame_alloc)                  \
    F(avutil, av_frame_clone)                  \
    F(avutil, av_frame_free)                   \
    F(avutil, av_free)                         \
    F(avutil, av_freep)                        \
    F(avutil, av_log_set_level)                \
    F(avutil, av_malloc)                       \
    F(avutil, av_max_alloc)                    \
    F(avutil, av_rescale_q)                    \
    F(swresample, swr_alloc_set_opts2)         \
    F(swresample, swr_convert)                 \
    F(swresample, swr_free)                    \
    F(swresample, swr_init)                    \
    F(swscale, sws_freeContext)                \
    F(swscale, sws_getCachedContext)           \
    F(swscale, sws_scale)

struct HXAVLibrary {
#define HX_AV_SLOT(lib, name) decltype(&::name) name;
    HX_AV_FUNCTIONS(HX_AV_SLOT)
#undef HX_AV_SLOT
};

// FFmpeg's functions, its libraries of the major versions the headers are opened on the
// first call; nullptr when one of them or one of its functions cannot be had, and the
// engine then opens and writes no movies.
const HXAVLibrary *HXS_avlibrary();

#endif

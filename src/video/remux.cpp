// SPDX-License-Identifier: GPL-3.0-or-later
// A clip that browsers play as it is: its picture and sound packets copied into a new MP4,
// index at the front, no container metadata, the rotation kept as the display matrix.

#include "webvideojob.h"

namespace vtm::detail {

bool remuxClip(VideoJob &job, const QString &path, ClipError *error)
{
    int code = 0;
    // Packets are copied, not decoded: the container's description of the streams is enough.
    const av::Input input = av::openInputLight(job.source(), &code, &job.interrupt());
    if (!input)
        return job.failRead(error, av::errorText(code));
    av::Output output = openWebVideoOutput(job, input.get(), path, error);
    if (!output)
        return false;

    // Input stream index -> output stream index; time codes and other tracks stay behind.
    std::vector<int> mapping(input->nb_streams, -1);
    const int video = av_find_best_stream(input.get(), AVMEDIA_TYPE_VIDEO, -1, -1, nullptr, 0);
    const int audio = av_find_best_stream(input.get(), AVMEDIA_TYPE_AUDIO, -1, -1, nullptr, 0);
    for (const int index : {video, audio}) {
        if (index < 0)
            continue;
        const AVStream *from = input->streams[index];
        AVStream *to = avformat_new_stream(output.get(), nullptr);
        if (!to)
            throw std::bad_alloc();
        code = avcodec_parameters_copy(to->codecpar, from->codecpar);
        if (code < 0)
            return job.failWrite(error, av::errorText(code));
        to->codecpar->codec_tag = 0;
        to->time_base = from->time_base;
        if (index == video)
            copyDisplayMatrix(from, to);
        mapping[size_t(index)] = to->index;
    }
    if (!writeWebVideoHeader(job, output.get(), error))
        return false;

    const av::Packet packet = av::makePacket();
    while (true) {
        if (job.cancelled())
            return false;
        code = av_read_frame(input.get(), packet.get());
        if (code == AVERROR_EOF)
            break;
        if (code < 0)
            return job.failRead(error, av::errorText(code));
        const int target = mapping[size_t(packet->stream_index)];
        if (target < 0) {
            av_packet_unref(packet.get());
            continue;
        }
        const AVStream *from = input->streams[packet->stream_index];
        job.reached(packet->dts, from->time_base);
        av_packet_rescale_ts(packet.get(), from->time_base, output->streams[target]->time_base);
        packet->stream_index = target;
        packet->pos = -1;
        code = av_interleaved_write_frame(output.get(), packet.get());
        if (code < 0)
            return job.cancelled() ? false : job.failWrite(error, av::errorText(code));
    }
    return finishWebVideo(job, output.get(), error);
}

} // namespace vtm::detail

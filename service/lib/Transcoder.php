<?php
// Makes a posted video's web copy with FFmpeg: an MP4 (H.264 and AAC, the
// index at the front so playback starts before the download ends) and a
// poster JPEG. FFmpeg runs from an argument list, within a time limit, and
// writes into a temporary folder; nothing reaches the web folder half-written.

declare(strict_types=1);

namespace Vantorel\Service;

final class Transcoder
{
    public const WEB_FOLDER = 'videos/web';

    /** Set by a signal handler: the conversion stops at once. */
    public static bool $stopping = false;

    public function __construct(private Config $config, private string $temporaryFolder)
    {
    }

    /** The FFmpeg arguments that convert INPUT into MP4 and JPEG. */
    public function command(string $input, string $mp4, string $jpeg): array
    {
        $width = max(16, $this->config->int('transcode', 'max_width'));
        // Even sizes, as 4:2:0 H.264 needs; never wider than the setting.
        $scale = "scale=w='2*trunc(min($width,iw)/2)':h=-2";
        return [
            $this->config->string('transcode', 'ffmpeg'), '-nostdin', '-hide_banner', '-nostats', '-v', 'error',
            // Progress lines on stdout: they also end an FFmpeg whose worker was killed (a broken pipe).
            '-progress', 'pipe:1', '-y', '-i', $input,
            '-map', '0:v:0', '-map', '0:a:0?', '-vf', "$scale,format=yuv420p",
            '-c:v', 'libx264', '-preset', 'veryfast', '-crf', '23', '-profile:v', 'high',
            '-c:a', 'aac', '-b:a', '128k', '-ac', '2', '-movflags', '+faststart', '-f', 'mp4', $mp4,
            '-map', '0:v:0', '-vf', "thumbnail=25,$scale", '-frames:v', '1', '-q:v', '3', '-f', 'image2', '-c:v', 'mjpeg', $jpeg,
        ];
    }

    /**
     * Converts INPUT; returns the temporary MP4 and JPEG (the caller moves
     * them into place). Throws TranscodeError.
     */
    public function convert(string $input): array
    {
        clearstatcache();
        $size = is_file($input) ? filesize($input) : false;
        if ($size === false) {
            throw new TranscodeError('the uploaded file is missing', true);
        }
        $limit = $this->config->int('transcode', 'max_input_bytes');
        if ($size > $limit) {
            throw new TranscodeError("the upload is larger than $limit bytes", true);
        }
        $base = $this->temporaryFolder . '/transcode-' . bin2hex(random_bytes(8));
        [$mp4, $jpeg] = ["$base.mp4", "$base.jpg"];
        try {
            $this->run($this->command($input, $mp4, $jpeg));
            clearstatcache();
            foreach ([$mp4, $jpeg] as $file) {
                if (!is_file($file) || filesize($file) === 0) {
                    throw new TranscodeError('FFmpeg made no ' . pathinfo($file, PATHINFO_EXTENSION) . ' output');
                }
            }
            return [$mp4, $jpeg];
        } catch (\Throwable $e) {
            foreach ([$mp4, $jpeg] as $file) {
                @unlink($file);
            }
            throw $e;
        }
    }

    private function run(array $command): void
    {
        $seconds = max(1, $this->config->int('transcode', 'job_seconds'));
        $process = proc_open($command, [0 => ['file', '/dev/null', 'r'], 1 => ['pipe', 'w'], 2 => ['pipe', 'w']], $pipes);
        if (!is_resource($process)) {
            throw new TranscodeError('cannot run FFmpeg');
        }
        stream_set_blocking($pipes[1], false);
        stream_set_blocking($pipes[2], false);
        $errors = '';
        $deadline = microtime(true) + $seconds;
        $killed = null;
        while (true) {
            $read = [$pipes[1], $pipes[2]];
            $none = null;
            if (@stream_select($read, $none, $none, 0, 200000) > 0) {
                foreach ($read as $pipe) {
                    $chunk = (string)fread($pipe, 65536);
                    if ($pipe === $pipes[2]) {
                        $errors = substr($errors . $chunk, -4000);
                    }
                }
            }
            $status = proc_get_status($process);
            if (!$status['running']) {
                break;
            }
            if (self::$stopping || microtime(true) > $deadline) {
                $killed = self::$stopping ? 'the worker is stopping' : "the conversion took longer than $seconds s";
                proc_terminate($process, SIGKILL);
            }
        }
        $errors .= (string)stream_get_contents($pipes[2]);
        fclose($pipes[1]);
        fclose($pipes[2]);
        $exit = $status['exitcode'];
        proc_close($process);
        if ($killed !== null) {
            throw new TranscodeError($killed);
        }
        if ($exit === 127 || ($exit !== 0 && $errors === '' && !is_file($command[0]) && !self::onPath($command[0]))) {
            throw new TranscodeError('FFmpeg is not installed');
        }
        if ($exit !== 0) {
            throw new TranscodeError('FFmpeg failed: ' . trim($errors));
        }
    }

    private static function onPath(string $program): bool
    {
        foreach (explode(':', getenv('PATH') ?: '') as $folder) {
            if ($folder !== '' && is_executable("$folder/$program")) {
                return true;
            }
        }
        return false;
    }
}

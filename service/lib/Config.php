<?php
// The service's settings: built-in defaults, then the INI file (VNCONNECT_CONFIG,
// else config.ini in the data folder), then a few environment variables that
// hosts and tests set without writing a file.

declare(strict_types=1);

namespace Vantorel\Service;

final class Config
{
    private const DEFAULTS = [
        'database' => ['dsn' => '', 'user' => '', 'password' => ''],
        'service' => [
            'base_url' => '',
            'guest_password' => 'qelmo',
            'token_lifetime' => 86400,
            'upload_lifetime' => 3600,
            'max_upload_bytes' => 268435456,
            'max_request_bytes' => 65536,
            'connections_per_client' => 32,
            'ffprobe' => 'ffprobe',
            'require_verified_upload' => 1,
            'login_free_failures' => 5,
            'login_delay_seconds' => 2,
            'login_max_delay_seconds' => 300,
            'login_address_free_failures' => 20,
            'login_name_max_delay_seconds' => 3,
            'login_failure_window' => 900,
            'registrations_per_hour' => 20,
            'stats_per_hour' => 600,
            'stat_repeat_seconds' => 3600,
        ],
        'transcode' => [
            'ffmpeg' => 'ffmpeg',
            'job_seconds' => 900,
            'claim_seconds' => 960,
            'max_attempts' => 3,
            'max_input_bytes' => 1073741824,
            'max_width' => 1280,
            'poll_seconds' => 2,
        ],
        'update' => ['product' => 'vantorel', 'version' => '', 'level' => 1],
    ];

    private const ENVIRONMENT = [
        'VNCONNECT_DSN' => ['database', 'dsn'],
        'VNCONNECT_DB_USER' => ['database', 'user'],
        'VNCONNECT_DB_PASSWORD' => ['database', 'password'],
        'VNCONNECT_BASE_URL' => ['service', 'base_url'],
    ];

    private array $values;

    private function __construct(public readonly string $dataDir, array $values)
    {
        $this->values = $values;
    }

    public static function load(?string $dataDir = null): self
    {
        $dataDir ??= getenv('VNCONNECT_DATA') ?: dirname(__DIR__) . '/data';
        $dataDir = rtrim($dataDir, '/');
        $values = self::DEFAULTS;
        $file = getenv('VNCONNECT_CONFIG') ?: "$dataDir/config.ini";
        if (is_file($file)) {
            $ini = parse_ini_file($file, true, INI_SCANNER_TYPED);
            if ($ini === false) {
                throw new \RuntimeException("cannot read the configuration $file");
            }
            foreach ($ini as $section => $entries) {
                if (!isset(self::DEFAULTS[$section]) || !is_array($entries)) {
                    throw new \RuntimeException("unknown section [$section] in $file");
                }
                foreach ($entries as $key => $value) {
                    if (!array_key_exists($key, self::DEFAULTS[$section])) {
                        throw new \RuntimeException("unknown setting $section.$key in $file");
                    }
                    $values[$section][$key] = $value;
                }
            }
        }
        foreach (self::ENVIRONMENT as $name => [$section, $key]) {
            $value = getenv($name);
            if ($value !== false && $value !== '') {
                $values[$section][$key] = $value;
            }
        }
        if ($values['database']['dsn'] === '') {
            $values['database']['dsn'] = "sqlite:$dataDir/vnconnect.sqlite";
        }
        return new self($dataDir, $values);
    }

    public function get(string $section, string $key): mixed
    {
        return $this->values[$section][$key];
    }

    public function int(string $section, string $key): int
    {
        return (int)$this->values[$section][$key];
    }

    public function string(string $section, string $key): string
    {
        return (string)$this->values[$section][$key];
    }

    /** Folders of the data folder: the library archives and previews, the videos. */
    public function path(string $relative): string
    {
        return $this->dataDir . '/' . $relative;
    }
}

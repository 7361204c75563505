<?php
// The configurations of nginx and PHP-FPM that scripts/service runs the
// service under, written into the data folder's "run" folder: both run as
// the user's own processes on a loopback port. nginx enforces the body
// limits while the bytes arrive (a declared length over the limit is refused
// before any is read), stores an upload straight into the videos folder and
// hands PHP only the file's name; PHP-FPM restarts its workers.

declare(strict_types=1);

namespace Vantorel\Service;

final class ServerConfig
{
    /** Where nginx writes an upload's body; UploadTarget accepts files from here only. */
    public const INCOMING = 'videos/.incoming';

    public function __construct(private Config $config, private int $port, private string $service)
    {
    }

    public function runDir(): string
    {
        return $this->config->path('run');
    }

    /** Writes nginx.conf and php-fpm.conf; returns their paths. */
    public function write(): array
    {
        $run = $this->runDir();
        foreach ([$run, "$run/nginx", $this->config->path('tmp'), $this->config->path(self::INCOMING)] as $folder) {
            if (!is_dir($folder) && !mkdir($folder, 0700, true)) {
                throw new \RuntimeException("cannot create $folder");
            }
        }
        $files = ['nginx' => "$run/nginx.conf", 'fpm' => "$run/php-fpm.conf"];
        self::put($files['nginx'], $this->nginx());
        self::put($files['fpm'], $this->fpm());
        return $files;
    }

    private static function put(string $file, string $text): void
    {
        if (file_put_contents($file, $text) === false || !chmod($file, 0600)) {
            throw new \RuntimeException("cannot write $file");
        }
    }

    private static function root(): bool
    {
        return function_exists('posix_geteuid') && posix_geteuid() === 0;
    }

    /** A value for nginx's configuration, quoted. */
    private static function q(string $value): string
    {
        if (preg_match('/[\x00-\x1f"\\\\$]/', $value)) {
            throw new \RuntimeException("unsupported characters in the path $value");
        }
        return '"' . $value . '"';
    }

    private function fastcgi(bool $upload): string
    {
        $params = [
            'SCRIPT_FILENAME' => self::q($this->service . '/router.php'),
            'SCRIPT_NAME' => '/router.php', 'REQUEST_METHOD' => '$request_method',
            'QUERY_STRING' => '$query_string', 'REQUEST_URI' => '$request_uri', 'DOCUMENT_URI' => '$document_uri',
            'CONTENT_TYPE' => '$content_type', 'SERVER_PROTOCOL' => '$server_protocol',
            'REMOTE_ADDR' => '$remote_addr', 'REMOTE_PORT' => '$remote_port',
            'SERVER_ADDR' => '$server_addr', 'SERVER_PORT' => '$server_port', 'SERVER_NAME' => '$server_name',
            'GATEWAY_INTERFACE' => 'CGI/1.1', 'SERVER_SOFTWARE' => 'nginx', 'HTTPS' => '$https',
            'VNCONNECT_SERVER_HEADERS' => '1',
        ];
        // An upload's body stays in the file nginx wrote; PHP gets its name.
        $params += $upload ? ['REQUEST_BODY_FILE' => '$request_body_file'] : ['CONTENT_LENGTH' => '$content_length'];
        $lines = '';
        foreach ($params as $name => $value) {
            $lines .= "      fastcgi_param $name $value;\n";
        }
        $socket = self::q('unix:' . $this->runDir() . '/php-fpm.sock');
        return $lines . "      fastcgi_pass $socket;\n";
    }

    private function nginx(): string
    {
        $run = $this->runDir();
        $soapLimit = max(1024, $this->config->int('service', 'max_request_bytes'));
        $uploadLimit = max(1024, $this->config->int('service', 'max_upload_bytes'));
        $perClient = max(1, $this->config->int('service', 'connections_per_client'));
        $user = self::root() ? "user root root;\n" : '';
        $temp = fn(string $name) => self::q("$run/nginx/$name");
        $incoming = self::q($this->config->path(self::INCOMING));
        $headers = '';
        foreach (SecurityHeaders::HEADERS as $name => $value) {
            $headers .= "    add_header $name \"$value\" always;\n";
        }
        $soap = $this->fastcgi(false);
        $upload = $this->fastcgi(true);
        return <<<NGINX
# Made by scripts/service on every start; edits are lost.
{$user}worker_processes 2;
worker_rlimit_nofile 16384;
pid {$temp('nginx.pid')};
error_log {$temp('error.log')} warn;

events {
  worker_connections 8192;
}

http {
  access_log off;
  server_tokens off;
  default_type text/plain;
  client_body_temp_path {$incoming};
  proxy_temp_path {$temp('proxy')};
  fastcgi_temp_path {$temp('fastcgi')};
  uwsgi_temp_path {$temp('uwsgi')};
  scgi_temp_path {$temp('scgi')};

  # Slow or silent clients let go of their connections.
  client_header_timeout 10s;
  client_body_timeout 30s;
  send_timeout 30s;
  keepalive_timeout 15s;
  keepalive_requests 1000;
  reset_timedout_connection on;
  large_client_header_buffers 4 8k;
  client_body_buffer_size 64k;

  limit_conn_zone \$binary_remote_addr zone=perclient:4m;
  limit_conn perclient {$perClient};
  limit_conn_status 429;

  fastcgi_read_timeout 120s;
  fastcgi_buffering on;
  fastcgi_intercept_errors off;

  server {
    listen 127.0.0.1:{$this->port};
    server_name _;
    client_max_body_size 1k;
{$headers}
    location = /soap/vnconnect {
      client_max_body_size {$soapLimit};
$soap    }

    location /upload/ {
      client_max_body_size {$uploadLimit};
      client_body_in_file_only clean;
      client_body_buffer_size 1m;
      fastcgi_pass_request_body off;
$upload    }

    location / {
$soap    }
  }
}

NGINX;
    }

    private function fpm(): string
    {
        $run = $this->runDir();
        $root = self::root();
        $environment = '';
        // PATH too: the workers run ffprobe.
        $passed = ['VNCONNECT_DATA' => $this->config->dataDir, 'PATH' => getenv('PATH') ?: '/usr/local/bin:/usr/bin:/bin'];
        foreach ($passed + self::passedEnvironment() as $name => $value) {
            if (preg_match('/["\\\\\x00-\x1f]/', $value)) {
                throw new \RuntimeException("unsupported characters in the environment variable $name");
            }
            $environment .= "env[$name] = \"$value\"\n";
        }
        $user = $root ? "user = root\ngroup = root\n" : '';
        $tmp = $this->config->path('tmp');
        return <<<FPM
; Made by scripts/service on every start; edits are lost.
[global]
pid = $run/php-fpm.pid
error_log = $run/php-fpm.log
daemonize = no
log_level = warning
; Workers that die are replaced; these stop the master only when many die at once.
emergency_restart_threshold = 20
emergency_restart_interval = 60s
process_control_timeout = 10s

[vnconnect]
{$user}listen = $run/php-fpm.sock
listen.mode = 0600
listen.backlog = 511
pm = dynamic
pm.max_children = 8
pm.start_servers = 3
pm.min_spare_servers = 2
pm.max_spare_servers = 4
; A fresh worker now and then, so no leak outlives a few hundred requests.
pm.max_requests = 500
request_terminate_timeout = 180s
catch_workers_output = yes
decorate_workers_output = no
clear_env = yes
$environment
php_admin_flag[expose_php] = off
php_admin_flag[log_errors] = on
php_admin_flag[display_errors] = off
php_admin_value[error_log] = $run/php-error.log
php_admin_value[memory_limit] = 128M
php_admin_value[post_max_size] = 0
php_admin_value[sys_temp_dir] = $tmp
php_admin_value[upload_tmp_dir] = $tmp
php_admin_flag[file_uploads] = off
php_admin_value[max_execution_time] = 120

FPM;
    }

    /** The settings that the service reads from its environment, as given to scripts/service. */
    private static function passedEnvironment(): array
    {
        $values = [];
        foreach (['VNCONNECT_CONFIG', 'VNCONNECT_DSN', 'VNCONNECT_DB_USER', 'VNCONNECT_DB_PASSWORD', 'VNCONNECT_BASE_URL'] as $name) {
            $value = getenv($name);
            if ($value !== false && $value !== '') {
                $values[$name] = $value;
            }
        }
        return $values;
    }
}
